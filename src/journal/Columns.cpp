/*
 * Keeps the single list of RUNS columns that table creation, inserts, selects and row reading all
 * walk in the same order, so their column lists always line up. Each Column pairs an SQL name and
 * type with a function that turns a Run into a parameter value and one that puts a read value back
 * into a Run. START_KEY, ORDERED_SECONDS and the LOST_ columns are computed from the run when
 * written, and their readers do nothing because those values follow from the other fields. The
 * helpers convert text through the database layer's param and field types, start times to minutes,
 * and save times to UTC. isFigure, stepOf and the start keys classify and order the rows.
 */
#include "journal/Columns.h"

#include "journal/Losses.h"
#include "platform/db/FIBField.h"

#include <QStringList>
#include <QTimeZone>
#include <array>

namespace journal::columns {

namespace {

// Minutes in a day. A start minute is always below 1440, so the keys of consecutive days never
// overlap.
constexpr qint64 minutesPerDay = 24 * 60;

// Empty text is stored as '' (never as no value), as the database layer's parameters do it.
QVariant text(const QString& s)
{
    platform::TFIBParam p;
    p.SetAsString(s);
    return p.Value();
}
// Text columns read as text, and text blobs as their UTF-8 bytes.
QString textOf(const QVariant& v)
{
    return platform::TFIBField(v, platform::TTextBytes::Utf8).AsString();
}
float floatOf(const QVariant& v)
{
    // The engine hands a FLOAT over as its exact double.
    return static_cast<float>(v.toDouble());
}
std::int32_t intOf(const QVariant& v)
{
    return static_cast<std::int32_t>(v.toLongLong());
}
QVariant startMinute(const QTime& t)
{
    // An invalid time is written as a typed null, so the nullable START_MINUTE stays empty rather
    // than 0. A valid time 7:45 becomes 465.
    return t.isValid() ? QVariant(t.hour() * 60 + t.minute()) : QVariant(QMetaType::fromType<int>());
}
QTime timeOfMinute(const QVariant& v)
{
    // A null column gives back an invalid time, so a run saved without a start time reads back
    // without one.
    if (v.isNull())
        return QTime();
    const int m = static_cast<int>(v.toLongLong());
    // 465 gives back 7:45.
    return QTime(m / 60, m % 60);
}
// Saved times are kept in UTC; the engine's TIMESTAMP has no zone of its own.
QVariant utc(const QDateTime& t)
{
    const QDateTime u = t.toUTC();
    // The UTC date and time are rebuilt without a zone, so the value passed on is the UTC clock
    // reading itself.
    return QDateTime(u.date(), u.time());
}
QDateTime fromUtc(const QVariant& v)
{
    const QDateTime t = v.toDateTime();
    // The stored reading is taken as UTC again, the inverse of utc().
    return QDateTime(t.date(), t.time(), QTimeZone::utc());
}

// A run's seconds lost to one cause, as lossesOf gives them.
template <LossCause Cause> QVariant lost(const runs::Run& r)
{
    // lossesOf gives seconds indexed by LossCause. The value is passed as a 64-bit integer because
    // LOST_QUALITY is a BIGINT.
    return QVariant::fromValue<qlonglong>(lossesOf(r)[static_cast<std::size_t>(Cause)]);
}
// Reader for write-only columns: the value is recomputed from the run's inputs, so the stored copy
// is ignored on read.
void derived(runs::Run&, const QVariant&) { }

// The macros fill in a column's write and read sides from one field. RUN_TEXT joins TYPE and " NOT
// NULL" by literal concatenation, so TYPE must be a string literal.
#define RUN_INT(NAME, FIELD)                                                                                           \
    Column                                                                                                             \
    {                                                                                                                  \
        NAME, "INTEGER NOT NULL", [](const runs::Run& r) { return QVariant(r.FIELD); },                                \
            [](runs::Run& r, const QVariant& v) { r.FIELD = intOf(v); }                                                \
    }
#define RUN_FLOAT(NAME, FIELD)                                                                                         \
    Column                                                                                                             \
    {                                                                                                                  \
        NAME, "FLOAT NOT NULL", [](const runs::Run& r) { return QVariant(r.FIELD); },                                  \
            [](runs::Run& r, const QVariant& v) { r.FIELD = floatOf(v); }                                              \
    }
#define RUN_TEXT(NAME, TYPE, FIELD)                                                                                    \
    Column                                                                                                             \
    {                                                                                                                  \
        NAME, TYPE " NOT NULL", [](const runs::Run& r) { return text(r.FIELD); },                                      \
            [](runs::Run& r, const QVariant& v) { r.FIELD = textOf(v); }                                               \
    }

// The order here is the order of RUNS's columns in every statement built from all(). START_KEY is
// derived from date and start, so reading it does nothing. OMIT_TIME_BASE is stored as 0 or 1
// under a CHECK constraint and read as true for any non-zero value. New columns go at the end with
// a DEFAULT, so existing rows can take them.
const std::array table {
    Column { "RUN_DATE", "DATE NOT NULL", [](const runs::Run& r) { return QVariant(r.description.date); },
        [](runs::Run& r, const QVariant& v) { r.description.date = v.toDate(); } },
    Column { "START_MINUTE", "SMALLINT", [](const runs::Run& r) { return startMinute(r.description.start); },
        [](runs::Run& r, const QVariant& v) { r.description.start = timeOfMinute(v); } },
    Column { "START_KEY", "BIGINT NOT NULL", [](const runs::Run& r) { return QVariant(startKey(r.description)); },
        [](runs::Run&, const QVariant&) {} },
    RUN_TEXT("LINE_NAME", "VARCHAR(100)", description.line),
    RUN_TEXT("SHIFT_NAME", "VARCHAR(50)", description.shift),
    RUN_TEXT("ORDER_NAME", "VARCHAR(200)", description.order),
    RUN_TEXT("NOTE", "BLOB SUB_TYPE TEXT", description.note),
    Column { "SAVED_AT", "TIMESTAMP NOT NULL", [](const runs::Run& r) { return utc(r.description.savedAt); },
        [](runs::Run& r, const QVariant& v) { r.description.savedAt = fromUtc(v); } },
    RUN_TEXT("SAVED_BY", "VARCHAR(100)", description.savedBy),

    RUN_INT("ORDERED_MINUTES", inputs.orderedMinutes),
    RUN_INT("PLANNED_MINUTES", inputs.plannedMinutes),
    RUN_INT("CHANGEOVER_MINUTES", inputs.changeoverMinutes),
    RUN_INT("UNPLANNED_MINUTES", inputs.unplannedMinutes),
    RUN_INT("BREAKDOWN_MINUTES", inputs.breakdownMinutes),
    RUN_INT("WORKING_MINUTES", inputs.workingMinutes),
    RUN_INT("NORMATIVE_MINUTES", inputs.normativeMinutes),
    RUN_INT("REJECTS", inputs.rejects),
    RUN_INT("QUANTITY", inputs.quantity),
    RUN_INT("BREAKDOWN_COUNT", inputs.breakdownCount),
    RUN_INT("CHANGEOVER_MODE", inputs.changeoverMode),
    Column { "OMIT_TIME_BASE", "SMALLINT NOT NULL CHECK (OMIT_TIME_BASE IN (0, 1))",
        [](const runs::Run& r) { return QVariant(r.inputs.omitTimeBase ? 1 : 0); },
        [](runs::Run& r, const QVariant& v) { r.inputs.omitTimeBase = v.toLongLong() != 0; } },
    Column { "CYCLE_SECONDS", "DOUBLE PRECISION NOT NULL",
        [](const runs::Run& r) { return QVariant(r.inputs.cycleSeconds); },
        [](runs::Run& r, const QVariant& v) { r.inputs.cycleSeconds = v.toDouble(); } },
    RUN_TEXT("CYCLE_TEXT", "VARCHAR(100)", inputs.cycleText),
    RUN_INT("PIECES_PER_CYCLE", inputs.piecesPerCycle),

    // The seconds the model took for the ordered time: the roll-ups sum them.
    Column { "ORDERED_SECONDS", "INTEGER NOT NULL",
        [](const runs::Run& r) { return QVariant(r.inputs.times().ordered); }, [](runs::Run&, const QVariant&) {} },
    RUN_INT("OPERATING_SECONDS", results.operatingSeconds),
    RUN_INT("AVAILABLE_SECONDS", results.availableSeconds),
    RUN_INT("UTILISED_SECONDS", results.utilisedSeconds),
    RUN_INT("UTILISATION_LOSS_SECONDS", results.utilisationLossSeconds),
    RUN_FLOAT("OPERATING_PERCENT", results.operatingPercent),
    RUN_FLOAT("AVAILABILITY_PERCENT", results.availabilityPercent),
    RUN_FLOAT("UTILISATION_PERCENT", results.utilisationPercent),
    RUN_FLOAT("QUALITY_PERCENT", results.qualityPercent),
    RUN_FLOAT("OEE_PERCENT", results.oeePercent),
    RUN_TEXT("OPERATING_TEXT", "VARCHAR(50)", results.operatingText),
    RUN_TEXT("AVAILABILITY_TEXT", "VARCHAR(50)", results.availabilityText),
    RUN_TEXT("UTILISATION_TEXT", "VARCHAR(50)", results.utilisationText),
    RUN_TEXT("QUALITY_TEXT", "VARCHAR(50)", results.qualityText),
    RUN_TEXT("OEE_TEXT", "VARCHAR(50)", results.oeeText),
    RUN_TEXT("MTTR", "VARCHAR(100)", results.mttr),
    RUN_TEXT("MTBF", "VARCHAR(100)", results.mtbf),
    RUN_TEXT("RESERVE", "VARCHAR(100)", results.reserve),
    RUN_TEXT("AVAILABILITY_LOSS", "VARCHAR(100)", results.availabilityLoss),
    RUN_TEXT("UTILISATION_LOSS", "VARCHAR(100)", results.utilisationLoss),
    RUN_TEXT("REJECT_RECOVERY", "VARCHAR(100)", results.rejectRecovery),
    RUN_TEXT("CONSISTENCY", "VARCHAR(1000)", results.consistency),
    RUN_TEXT("WARNINGS", "VARCHAR(1000)", results.warnings),

    // Added by a later step: the seconds lost by each cause, which the loss figures sum.
    Column { "LOST_PLANNED", "INTEGER DEFAULT 0 NOT NULL", lost<LossCause::PlannedStoppages>, derived },
    Column { "LOST_CHANGEOVER", "INTEGER DEFAULT 0 NOT NULL", lost<LossCause::Changeover>, derived },
    Column { "LOST_UNPLANNED", "INTEGER DEFAULT 0 NOT NULL", lost<LossCause::UnplannedStoppages>, derived },
    Column { "LOST_BREAKDOWNS", "INTEGER DEFAULT 0 NOT NULL", lost<LossCause::Breakdowns>, derived },
    Column { "LOST_UTILISATION", "INTEGER DEFAULT 0 NOT NULL", lost<LossCause::UtilisationLoss>, derived },
    Column { "LOST_QUALITY", "BIGINT DEFAULT 0 NOT NULL", lost<LossCause::QualityLoss>, derived },
};

#undef RUN_INT
#undef RUN_FLOAT
#undef RUN_TEXT

} // namespace

std::span<const Column> all()
{
    // A span over the static table, valid for the whole program run.
    return table;
}

QString names()
{
    // Gives, for example, "RUN_DATE, START_MINUTE, START_KEY, LINE_NAME, …" in table order, ready
    // for INSERT and SELECT lists.
    QStringList out;
    for (const Column& c : table)
        out << QString::fromLatin1(c.name);
    return out.join(QStringLiteral(", "));
}

bool isFigure(const Column& c)
{
    static const QStringList figures { QStringLiteral("START_KEY"), QStringLiteral("RUN_DATE"),
        QStringLiteral("LINE_NAME"), QStringLiteral("SHIFT_NAME"), QStringLiteral("ORDERED_SECONDS"),
        QStringLiteral("OPERATING_SECONDS"), QStringLiteral("AVAILABLE_SECONDS"), QStringLiteral("UTILISED_SECONDS"),
        QStringLiteral("QUANTITY"), QStringLiteral("REJECTS") };
    // Matched by exact name against this fixed list. A column not in it, such as NOTE, is not a
    // figure.
    return figures.contains(QLatin1String(c.name));
}

int stepOf(const Column& c)
{
    // Every LOST_ column counts as step 5 and every other column as step 1: LOST_QUALITY gives 5
    // and NOTE gives 1.
    return QLatin1String(c.name).startsWith(QLatin1String("LOST_")) ? 5 : 1;
}

qint64 startKeyOfDay(const QDate& day)
{
    // The Julian day number times 1440, so each day owns a block of 1440 keys.
    return day.toJulianDay() * minutesPerDay;
}

qint64 startKey(const runs::Description& d)
{
    // A run without a valid start time takes minute 0 and sorts with runs starting at 00:00 on its
    // day.
    const qint64 minute = d.start.isValid() ? d.start.hour() * 60 + d.start.minute() : 0;
    // A run at 7:45 gets its day's first key plus 465.
    return startKeyOfDay(d.date) + minute;
}

} // namespace journal::columns
