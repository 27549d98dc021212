// A calculator process as far as the journal goes, for the tests that need several
// processes or another user: saves runs, or edits and deletes them while others save.
#include "JournalFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

journal::Connection connectionTo(const QString& path)
{
    journal::Connection c = JournalFixture::serverConnection();
    c.database = path;
    return c;
}

int save(const QString& path, int count, const QString& tag)
{
    const auto store = journal::Store::open(connectionTo(path), true);
    RandomRuns runs(qHash(tag));
    for (int i = 0; i < count; ++i) {
        runs::Run r = runs.next();
        r.description.order = QStringLiteral("%1-%2").arg(tag).arg(i);
        store->save(r);
    }
    return 0;
}

// Edits and deletes runs among the newest until `stop` exists, saying what it did: "E <id>
// <note>" and "D <id>" lines.
int churn(const QString& path, const QString& stop)
{
    QTextStream out(stdout);
    const auto store = journal::Store::open(connectionTo(path), true);
    std::mt19937 engine(7);
    for (int step = 0; !QFile::exists(stop) || step < 20; ++step) {
        const auto rows = store->page({}, {}, std::nullopt, 30);
        if (rows.empty())
            continue;
        const journal::StoredRun& row = rows[engine() % rows.size()];
        if (engine() % 2 == 0) {
            runs::Description d = row.run.description;
            d.note = QStringLiteral("edited %1").arg(step);
            store->updateDescription(row.id, d);
            out << "E " << row.id << ' ' << d.note << Qt::endl;
        } else {
            if (!store->remove({ row.id }).empty())
                out << "D " << row.id << Qt::endl;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    try {
        if (mode == u"save")
            return save(args.value(2), args.value(3).toInt(), args.value(4));
        if (mode == u"churn")
            return churn(args.value(2), args.value(3));
    } catch (const journal::Error& e) {
        std::fputs(qPrintable(e.message() + u'\n'), stdout);
        return 3;
    }
    std::fputs("usage: journal_helper save <db> <count> <tag> | churn <db> <stop file>\n", stderr);
    return 2;
}
