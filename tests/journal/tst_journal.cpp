#include "JournalFixture.h"

#include "journal/RollUps.h"
#include "journal/Schema.h"
#include "journal/Session.h"
#include "journal/Settings.h"
#include "platform/db/FIBDatabase.h"
#include "platform/db/FIBTransaction.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <unistd.h>

using journal::Connection;
using journal::StoredRun;

namespace {

bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Every value of the results equal, floats to the bit.
bool identical(const runs::Results& a, const runs::Results& b)
{
    return a == b && sameBits(a.operatingPercent, b.operatingPercent)
        && sameBits(a.availabilityPercent, b.availabilityPercent)
        && sameBits(a.utilisationPercent, b.utilisationPercent) && sameBits(a.qualityPercent, b.qualityPercent)
        && sameBits(a.oeePercent, b.oeePercent);
}

std::vector<StoredRun> everyRun(
    journal::Store& store, const journal::Filter& filter = {}, journal::Sort sort = {}, int pageSize = 1000)
{
    std::vector<StoredRun> all;
    std::optional<journal::PagePosition> after;
    for (;;) {
        const auto page = store.page(filter, sort, after, pageSize);
        all.insert(all.end(), page.begin(), page.end());
        if (static_cast<int>(page.size()) < pageSize)
            return all;
        after = store.positionOf(page.back(), sort);
    }
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void savedRunsReopenIdentical();
    void onlyCompleteMatchingRunsAreSaved();

private:
    std::unique_ptr<JournalFixture> fixture_;
};

void TestJournal::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>();
    if (!fixture_->problem().isEmpty())
        QFAIL(qPrintable(fixture_->problem()));
}

// Every input and result comes back from a reopened journal as it went in, and the
// results equal a fresh calculation of the stored inputs to the bit.
void TestJournal::savedRunsReopenIdentical()
{
    const Connection where = fixture_->fresh(QStringLiteral("reopen.fdb"));
    RandomRuns random(1);
    std::vector<runs::Run> saved;
    std::map<std::int64_t, std::size_t> byId;
    {
        const auto store = journal::Store::open(where, true);
        for (int i = 0; i < 20; ++i) {
            saved.push_back(random.next());
            byId[store->save(saved.back())] = saved.size() - 1;
        }
        for (int batch = 0; batch < 20; ++batch) {
            std::vector<runs::Run> runs;
            for (int i = 0; i < 499; ++i)
                runs.push_back(random.next());
            const auto ids = store->saveAll(runs);
            QCOMPARE(ids.size(), runs.size());
            for (std::size_t i = 0; i < ids.size(); ++i) {
                saved.push_back(runs[i]);
                byId[ids[i]] = saved.size() - 1;
            }
        }
    }
    QCOMPARE(saved.size(), std::size_t(10000));
    QCOMPARE(byId.size(), saved.size());

    const auto store = journal::Store::open(where, false);
    const std::vector<StoredRun> all = everyRun(*store);
    QCOMPARE(all.size(), saved.size());
    for (const StoredRun& row : all) {
        const runs::Run& original = saved.at(byId.at(row.id));
        const runs::Run& back = row.run;
        QCOMPARE(back.inputs, original.inputs);
        QVERIFY(identical(back.results, original.results));
        QVERIFY(identical(back.results, runs::compute(back.inputs)));
        QCOMPARE(back.description.date, original.description.date);
        QCOMPARE(back.description.start, original.description.start);
        QCOMPARE(back.description.line, original.description.line);
        QCOMPARE(back.description.note, original.description.note);
        QVERIFY(back.description.savedAt.isValid());
        QVERIFY(!back.description.savedBy.isEmpty());
    }
    const auto one = store->load(all.front().id);
    QVERIFY(one.has_value());
    QCOMPARE(one->run.description, all.front().run.description);
    QVERIFY(!store->load(-5).has_value());
}

void TestJournal::onlyCompleteMatchingRunsAreSaved()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("complete.fdb")), true);
    RandomRuns random(2);
    runs::Run noBreakdowns = random.next();
    noBreakdowns.inputs.breakdownCount = 0;
    noBreakdowns.results = runs::compute(noBreakdowns.inputs);
    QVERIFY(!noBreakdowns.results.complete());
    runs::Run stale = random.next();
    stale.inputs.workingMinutes += 1;
    for (const runs::Run& bad : { noBreakdowns, stale }) {
        try {
            store->save(bad);
            QFAIL("saved");
        } catch (const journal::Error& e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
    QCOMPARE(store->total({}).runs, 0);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
