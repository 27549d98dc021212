/*
 * Generates the Firebird SQL that keeps DAY_FIGURES, one row per date, line and shift, holding
 * sums of RUNS columns. Each Figure names a DAY_FIGURES column and gives the expression for one
 * run, with %1 standing for a row prefix. createTable, the triggers, fillFromRuns and sumsOfDay
 * all walk the same table, so their column lists line up. The triggers add a run on insert, and on
 * update or delete they take it off or move it. With insertTriggerThatCanWait installed, a
 * transaction that runs sumsLater makes the insert trigger skip. sumsOfDay then recomputes whole
 * days with a MERGE. joined reassembles LOST_QUALITY from its two stored halves.
 */
#include "journal/DayFigures.h"

#include <array>
#include <cstdint>

namespace journal::dayFigures {

namespace {

// RUN_COUNT adds 1 per run. LOST_QUALITY is summed as its upper 32 bits and its lower 32 bits
// separately: each low half is below 2^32, so even 2^31 runs cannot overflow that sum. The
// RUNS_LOST_ figures count the runs with any loss of that cause.
const std::array table {
    Figure { "RUN_COUNT", "1" },
    Figure { "ORDERED_SECONDS", "%1ORDERED_SECONDS" },
    Figure { "OPERATING_SECONDS", "%1OPERATING_SECONDS" },
    Figure { "AVAILABLE_SECONDS", "%1AVAILABLE_SECONDS" },
    Figure { "UTILISED_SECONDS", "%1UTILISED_SECONDS" },
    Figure { "QUANTITY", "%1QUANTITY" },
    Figure { "REJECTS", "%1REJECTS" },
    Figure { "LOST_PLANNED", "%1LOST_PLANNED" },
    Figure { "LOST_CHANGEOVER", "%1LOST_CHANGEOVER" },
    Figure { "LOST_UNPLANNED", "%1LOST_UNPLANNED" },
    Figure { "LOST_BREAKDOWNS", "%1LOST_BREAKDOWNS" },
    Figure { "LOST_UTILISATION", "%1LOST_UTILISATION" },
    Figure { "LOST_QUALITY_HIGH", "BIN_SHR(%1LOST_QUALITY, 32)" },
    Figure { "LOST_QUALITY_LOW", "BIN_AND(%1LOST_QUALITY, 4294967295)" },
    Figure { "RUNS_LOST_PLANNED", "IIF(%1LOST_PLANNED > 0, 1, 0)" },
    Figure { "RUNS_LOST_CHANGEOVER", "IIF(%1LOST_CHANGEOVER > 0, 1, 0)" },
    Figure { "RUNS_LOST_UNPLANNED", "IIF(%1LOST_UNPLANNED > 0, 1, 0)" },
    Figure { "RUNS_LOST_BREAKDOWNS", "IIF(%1LOST_BREAKDOWNS > 0, 1, 0)" },
    Figure { "RUNS_LOST_UTILISATION", "IIF(%1LOST_UTILISATION > 0, 1, 0)" },
    Figure { "RUNS_LOST_QUALITY", "IIF(%1LOST_QUALITY > 0, 1, 0)" },
};

const Figure* find(const QString& name)
{
    // A linear scan by exact name. The result is nullptr when the name is not in the table.
    for (const Figure& f : table)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

QString ofRun(const Figure& f, const QString& prefix)
{
    QString expression = QString::fromLatin1(f.ofRun);
    // With "NEW." the expression "%1LOST_PLANNED" becomes "NEW.LOST_PLANNED". An empty prefix
    // leaves the bare column for a SELECT over RUNS.
    return expression.replace(QStringLiteral("%1"), prefix);
}

// Picks the single day row of a run. These are the same three columns as the table's primary key.
const QString key = QStringLiteral("RUN_DATE = %1RUN_DATE AND LINE_NAME = %1LINE_NAME AND SHIFT_NAME = %1SHIFT_NAME");

// Adds the run of `prefix` ("NEW." or "OLD.") to its day's row, or takes it off (`sign` "-").
QString change(const QString& prefix, const QString& sign)
{
    QStringList sets;
    for (const Figure& f : table)
        sets << QStringLiteral("%1 = %1 %2 %3").arg(QLatin1String(f.name), sign, ofRun(f, prefix));
    return QStringLiteral("UPDATE DAY_FIGURES SET %1 WHERE %2;").arg(sets.join(QStringLiteral(", ")), key.arg(prefix));
}

QString add(const QString& prefix)
{
    QStringList names { QStringLiteral("RUN_DATE"), QStringLiteral("LINE_NAME"), QStringLiteral("SHIFT_NAME") };
    QStringList values { prefix + names[0], prefix + names[1], prefix + names[2] };
    for (const Figure& f : table) {
        names << QLatin1String(f.name);
        values << ofRun(f, prefix);
    }
    // The update runs first. ROW_COUNT = 0 means the day had no row yet, so the run's own values
    // become that row's first sums.
    return change(prefix, QStringLiteral("+"))
        + QStringLiteral(" IF (ROW_COUNT = 0) THEN INSERT INTO DAY_FIGURES (%1) VALUES (%2);")
              .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// Null unless sumsLater has set the flag in the current transaction.
const QString later = QStringLiteral("RDB$GET_CONTEXT('USER_TRANSACTION', 'DAY_FIGURES_LATER')");

QString takeOff(const QString& prefix)
{
    // Once a day's last run is taken off, RUN_COUNT reaches 0 and the row is deleted, so no empty
    // days remain.
    return change(prefix, QStringLiteral("-"))
        + QStringLiteral(" DELETE FROM DAY_FIGURES WHERE %1 AND RUN_COUNT = 0;").arg(key.arg(prefix));
}

} // namespace

std::span<const Figure> all()
{
    return table;
}

QString sums(const QStringList& names, bool ofRuns)
{
    // Every name must be one of the table's figures. Summing RUNS casts each run's expression to
    // BIGINT first, so INTEGER columns and the 0/1 counts add up in 64 bits. Summing DAY_FIGURES
    // adds the stored columns directly.
    QStringList out;
    for (const QString& name : names) {
        const Figure* f = find(name);
        Q_ASSERT(f);
        out << (ofRuns ? QStringLiteral("SUM(CAST(%1 AS BIGINT))").arg(ofRun(*f, QString()))
                       : QStringLiteral("SUM(%1)").arg(name));
    }
    return out.join(QStringLiteral(", "));
}

std::int64_t joined(std::int64_t high, std::int64_t low)
{
    constexpr std::int64_t max = INT64_MAX;
    // A negative half gives 0.
    if (high < 0 || low < 0)
        return 0;
    // A high half above 2^31 − 1 would overflow when shifted, so the result saturates. Otherwise
    // high 1 and low 5 give 4294967301, also capped at INT64_MAX.
    if (high > (max >> 32))
        return max;
    const std::int64_t upper = high << 32;
    return low > max - upper ? max : upper + low;
}

QString createTable()
{
    QStringList columns { QStringLiteral("RUN_DATE DATE NOT NULL"), QStringLiteral("LINE_NAME VARCHAR(100) NOT NULL"),
        QStringLiteral("SHIFT_NAME VARCHAR(50) NOT NULL") };
    for (const Figure& f : table)
        columns << QStringLiteral("%1 BIGINT NOT NULL").arg(QLatin1String(f.name));
    // The same three columns the key clause matches, so each date, line and shift has at most one
    // row.
    columns << QStringLiteral("CONSTRAINT DAY_FIGURES_KEY PRIMARY KEY (RUN_DATE, LINE_NAME, SHIFT_NAME)");
    return QStringLiteral("CREATE TABLE DAY_FIGURES (%1)").arg(columns.join(QStringLiteral(", ")));
}

QStringList triggers()
{
    const QString neu = QStringLiteral("NEW."), old = QStringLiteral("OLD.");
    // Only a change of the day, line or shift moves a run: a run's figures are never edited.
    const QString moved = QStringLiteral("NEW.RUN_DATE <> OLD.RUN_DATE OR NEW.LINE_NAME <> OLD.LINE_NAME "
                                         "OR NEW.SHIFT_NAME <> OLD.SHIFT_NAME");
    // The update trigger acts only when the run moves to another day, line or shift: it takes the
    // run off the old row and then adds it to the new one.
    return {
        QStringLiteral("CREATE TRIGGER RUNS_DAYS_INSERT FOR RUNS AFTER INSERT AS BEGIN %1 END").arg(add(neu)),
        QStringLiteral(
            "CREATE TRIGGER RUNS_DAYS_UPDATE FOR RUNS AFTER UPDATE AS BEGIN IF (%1) THEN BEGIN %2 %3 END END")
            .arg(moved, takeOff(old), add(neu)),
        QStringLiteral("CREATE TRIGGER RUNS_DAYS_DELETE FOR RUNS AFTER DELETE AS BEGIN %1 END").arg(takeOff(old)),
    };
}

QString fillFromRuns()
{
    QStringList names;
    for (const Figure& f : table)
        names << QLatin1String(f.name);
    // Builds every row from scratch. The table must be empty, or the primary key rejects the
    // duplicate rows.
    return QStringLiteral("INSERT INTO DAY_FIGURES (RUN_DATE, LINE_NAME, SHIFT_NAME, %1) SELECT RUN_DATE, LINE_NAME, "
                          "SHIFT_NAME, %2 FROM RUNS GROUP BY RUN_DATE, LINE_NAME, SHIFT_NAME")
        .arg(names.join(QStringLiteral(", ")), sums(names, true));
}

QString insertTriggerThatCanWait()
{
    // Replaces the insert trigger's body. While the transaction's flag is set, inserted runs are
    // not added to the sums.
    return QStringLiteral("ALTER TRIGGER RUNS_DAYS_INSERT AS BEGIN IF (%1 IS NULL) THEN BEGIN %2 END END")
        .arg(later, add(QStringLiteral("NEW.")));
}

QString sumsLater()
{
    // USER_TRANSACTION scopes the flag to this transaction alone. done only receives
    // RDB$SET_CONTEXT's result.
    return QStringLiteral("EXECUTE BLOCK AS DECLARE done INTEGER; BEGIN "
                          "done = RDB$SET_CONTEXT('USER_TRANSACTION', 'DAY_FIGURES_LATER', '1'); END");
}

QString sumsOfDay()
{
    QStringList names, sets, values, differs;
    for (const Figure& f : table) {
        const QString name = QLatin1String(f.name);
        names << name;
        sets << QStringLiteral("%1 = r.%1").arg(name);
        values << QStringLiteral("r.") + name;
        differs << QStringLiteral("d.%1 <> r.%1").arg(name);
    }
    QStringList summed;
    for (const QString& name : names)
        summed << QStringLiteral("%1 AS %2").arg(sums({ name }, true), name);
    // A row whose sums are already right is left as it is: no new version of it, and no
    // conflict with another window saving to that line and shift meanwhile.
    return QStringLiteral("MERGE INTO DAY_FIGURES d USING (SELECT RUN_DATE, LINE_NAME, SHIFT_NAME, %1 FROM RUNS "
                          "WHERE RUN_DATE = ? GROUP BY RUN_DATE, LINE_NAME, SHIFT_NAME) r "
                          "ON d.RUN_DATE = r.RUN_DATE AND d.LINE_NAME = r.LINE_NAME AND d.SHIFT_NAME = r.SHIFT_NAME "
                          "WHEN MATCHED AND (%2) THEN UPDATE SET %3 "
                          "WHEN NOT MATCHED THEN INSERT (RUN_DATE, LINE_NAME, SHIFT_NAME, %4) "
                          "VALUES (r.RUN_DATE, r.LINE_NAME, r.SHIFT_NAME, %5)")
        .arg(summed.join(QStringLiteral(", ")), differs.join(QStringLiteral(" OR ")), sets.join(QStringLiteral(", ")),
            names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace journal::dayFigures
