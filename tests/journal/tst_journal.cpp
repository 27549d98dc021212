/*
 * Qt Test suite that drives the journal store end to end. It covers saving and reopening, refusal
 * of bad runs, roll-ups, trends and losses, paging in every order, editing, deleting and
 * restoring, hostile text, schema upgrades, refusal of newer or foreign files, several processes
 * at once, read-only folders, a server restart and the settings. The expected figures come from
 * the helpers here (`Sums`, `takes`, `periodOf`, `lostIn`), computed straight from the runs the
 * test saved, and are compared with what the store answers. One `JournalFixture` serves the whole
 * case.
 */
#include "ChildEnvironment.h"
#include "JournalFixture.h"

#include "journal/Columns.h"
#include "journal/Schema.h"
#include "journal/Session.h"
#include "journal/Settings.h"
#include "platform/db/FIBDatabase.h"
#include "platform/db/FIBTransaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <unistd.h>

using journal::Connection;
using journal::StoredRun;

namespace {

// Comparing the bit patterns makes -0.0 and 0.0 differ, and makes a NaN equal to the same NaN,
// where `==` would do the opposite in both cases; this is how the tests check results "to the
// bit".
bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Every value of the results equal, floats to the bit.
bool identical(const runs::Results& a, const runs::Results& b)
{
    // The results' own `==` is checked first, and then each percentage is also compared bit for
    // bit.
    return a == b && sameBits(a.operatingPercent, b.operatingPercent)
        && sameBits(a.availabilityPercent, b.availabilityPercent)
        && sameBits(a.utilisationPercent, b.utilisationPercent) && sameBits(a.qualityPercent, b.qualityPercent)
        && sameBits(a.oeePercent, b.oeePercent);
}

// Walks the whole journal page by page under the filter and sort, and stops at the first page
// shorter than `pageSize`. When the total is an exact multiple, one extra empty page ends it, for
// example 10000 runs in pages of 1000 take ten full pages and an eleventh empty one.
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
        // The next page starts after the last row's position under the same sort, so paging
        // depends on `positionOf` agreeing with `page`.
        after = store.positionOf(page.back(), sort);
    }
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void savedRunsReopenIdentical();
    void onlyCompleteMatchingRunsAreSaved();
    void bulkSaveStoresNothingWhenARunFails();
    void rollUpsAreFormedFromSums();
    void rollUpOfTwoRunsWeighsTheirTimes();
    void trendPointsAreRollUpsOfTheirRuns();
    void lossesAreSummedByCause();
    void pagesFollowEveryOrder_data();
    void pagesFollowEveryOrder();
    void descriptionsEditDeleteAndRestore();
    void hostileText_data();
    void hostileText();
    void journalCreatedOnlyBySaving();
    void olderJournalIsUpgraded();
    void upgradedJournalHasTheSameTrendAndLosses();
    void newerJournalIsRefusedUntouched();
    void damagedOrForeignFileIsRefusedUntouched_data();
    void damagedOrForeignFileIsRefusedUntouched();
    void processesSaveEditAndDeleteTogether();
    void readOnlyDataFolder();
    void serverRestartDuringSession();
    void settingsKeepPasswordOnlyWhenAsked();

private:
    // Made once in `initTestCase`; every journal of the case lives in its temporary folder.
    std::unique_ptr<JournalFixture> fixture_;
    // Journals that several rows of a data table share; closed before the fixture's folder goes.
    std::unique_ptr<journal::Store> pagesStore_;
    std::vector<StoredRun> pagesRuns_;
    std::unique_ptr<journal::Store> hostileStore_;
};

void TestJournal::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>();
    if (!fixture_->problem().isEmpty())
        QFAIL(qPrintable(fixture_->problem()));
}

void TestJournal::cleanupTestCase()
{
    // The shared stores are closed before the fixture goes, because their files lie in the
    // fixture's temporary folder, which is removed with it.
    pagesStore_.reset();
    hostileStore_.reset();
    fixture_.reset();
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
        // The store is scoped so that it is closed before the journal is reopened, so that
        // everything below is read back from the database and not from the open store.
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

    // `false` opens without creating, so this also shows that the journal now exists.
    const auto store = journal::Store::open(where, false);
    const std::vector<StoredRun> all = everyRun(*store);
    QCOMPARE(all.size(), saved.size());
    for (const StoredRun& row : all) {
        const runs::Run& original = saved.at(byId.at(row.id));
        const runs::Run& back = row.run;
        QCOMPARE(back.inputs, original.inputs);
        QVERIFY(identical(back.results, original.results));
        // Besides matching what was saved, the stored results must equal a fresh calculation of
        // the stored inputs.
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
    // An id the journal never gave yields an empty optional and not an exception.
    QVERIFY(!store->load(-5).has_value());
}

// Two runs must be refused. The first has no breakdowns, so its results are incomplete. The second
// has results that no longer match its inputs. Neither may leave a row behind.
void TestJournal::onlyCompleteMatchingRunsAreSaved()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("complete.fdb")), true);
    RandomRuns random(2);
    runs::Run noBreakdowns = random.next();
    noBreakdowns.inputs.breakdownCount = 0;
    noBreakdowns.results = runs::compute(noBreakdowns.inputs);
    QVERIFY(!noBreakdowns.results.complete());
    runs::Run stale = random.next();
    // `workingMinutes` changes after the results were computed and they are not recomputed, so the
    // stored results would differ from a calculation of the inputs.
    stale.inputs.workingMinutes += 1;
    for (const runs::Run& bad : { noBreakdowns, stale }) {
        try {
            store->save(bad);
            QFAIL("saved");
        } catch (const journal::Error& e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
    // A refused save leaves nothing, so the total is 0.
    QCOMPARE(store->total({}).runs, 0);
}

namespace {

// The figures summed as the roll-up sums them, from the runs themselves.
struct Sums {
    // Seconds are summed as 64-bit integers so that thousands of runs of large times cannot
    // overflow.
    std::int64_t runs = 0, ordered = 0, operating = 0, available = 0, working = 0, produced = 0, rejects = 0;
    void add(const runs::Run& r)
    {
        ++runs;
        // The ordered time comes from `times()` in seconds, the unit the roll-up reports.
        ordered += r.inputs.times().ordered;
        operating += r.results.operatingSeconds;
        available += r.results.availableSeconds;
        working += r.results.utilisedSeconds;
        produced += r.inputs.quantity;
        rejects += r.inputs.rejects;
    }
};

// Counts and sums must match exactly; the ratios may differ by less than 0.001 percentage points
// from the ratio of the sums.
void compareSums(const journal::RollUp& r, const Sums& s)
{
    QCOMPARE(r.runs, s.runs);
    QCOMPARE(r.orderedSeconds, s.ordered);
    QCOMPARE(r.operatingSeconds, s.operating);
    QCOMPARE(r.availableSeconds, s.available);
    QCOMPARE(r.workingSeconds, s.working);
    QCOMPARE(r.produced, s.produced);
    QCOMPARE(r.rejects, s.rejects);
    // Ratios of the sums, never means of the runs' percentages.
    if (s.operating > 0)
        QVERIFY(std::abs(r.availabilityPercent - 100.0 * double(s.available) / double(s.operating)) < 1e-3);
    if (s.available > 0)
        QVERIFY(std::abs(r.utilisationPercent - 100.0 * double(s.working) / double(s.available)) < 1e-3);
    // Quality is checked only when the rejects do not exceed the quantity; random runs may carry
    // more rejects than pieces, and then the expected ratio would be negative.
    if (s.produced >= s.rejects && s.produced > 0)
        QVERIFY(std::abs(r.qualityPercent - 100.0 * double(s.produced - s.rejects) / double(s.produced)) < 1e-3);
    // OEE must equal the product of the three percentages divided by 10^4, for example 80 × 90 ×
    // 95 / 10^4 = 68.4.
    QVERIFY(std::abs(r.oeePercent
                - double(r.availabilityPercent) * double(r.utilisationPercent) * double(r.qualityPercent) / 1e4)
        < 1e-3);
}

// Uses the ISO week-numbering year, so a date at the turn of the year may belong to the next year:
// 2025-12-29 gives "2026-W01".
QString isoWeek(const QDate& d)
{
    int year = 0;
    const int week = d.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QChar(u'0'));
}

} // namespace

// A bulk save makes its runs ready on another thread: a run refused there, or a failure of
// `next` itself, reaches the caller and leaves the journal as it was, however many runs
// were stored or waiting by then.
void TestJournal::bulkSaveStoresNothingWhenARunFails()
{
    // Two runs saved first are the state that each failing bulk save must leave untouched.
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("bulk-fails.fdb")), true);
    RandomRuns random(5);
    store->saveAll({ random.next(), random.next() });
    for (const bool refusedRun : { true, false }) {
        int index = 0;
        // The 3000th run either makes the source throw or is a run the journal refuses; up to then
        // the runs are valid, so by then many runs are already stored or waiting.
        const auto next = [&](runs::Run& run) {
            if (++index == 3000) {
                if (!refusedRun)
                    throw std::runtime_error("the source failed");
                run = random.next();
                run.description.line = QString(101, u'L'); // longer than a line may be
                return true;
            }
            run = random.next();
            // Keeps supplying runs while the count is below 5000, so a failure at 3000 always
            // falls in the middle of the load.
            return index < 5000;
        };
        if (refusedRun)
            QVERIFY_THROWS_EXCEPTION(journal::Error, store->saveEach(next));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, store->saveEach(next));
        // Both the roll-up total and the rows are checked, so neither the sums nor the runs may
        // keep part of the failed load.
        QCOMPARE(store->total({}).runs, 2);
        QCOMPARE(everyRun(*store).size(), std::size_t(2));
    }
}

void TestJournal::rollUpsAreFormedFromSums()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("rollup.fdb")), true);
    // The runs are spread over 3 lines and 120 days, so that the day, week and month groups have
    // several runs each.
    RandomRuns random(3, 3, 120);
    std::vector<runs::Run> runs;
    for (int i = 0; i < 400; ++i) {
        runs.push_back(random.next());
        // Sensible shop-floor figures, so that the ratios are all defined.
        runs.back().inputs.rejects = runs.back().inputs.quantity / 10;
        // The inputs changed, so the results are recomputed; stale results would be refused, as
        // `onlyCompleteMatchingRunsAreSaved` shows.
        runs.back().results = runs::compute(runs.back().inputs);
    }
    store->saveAll(runs);

    journal::Filter filter;
    filter.line = QStringLiteral("Linia 2");
    filter.from = QDate(2026, 2, 1);
    filter.to = QDate(2026, 3, 15);
    // Three filters: none, one line within a date range, and one that names only a shift.
    const std::vector<journal::Filter> filters { {}, filter, { {}, {}, {}, QStringLiteral("Zmiana 3"), {} } };
    for (const journal::Filter& f : filters) {
        // Mirrors the store's filter without the text search, as none of these filters has text.
        auto taken = [&](const runs::Run& r) {
            const runs::Description& d = r.description;
            return (!f.from.isValid() || d.date >= f.from) && (!f.to.isValid() || d.date <= f.to)
                && (f.line.isEmpty() || d.line == f.line) && (f.shift.isEmpty() || d.shift == f.shift);
        };
        Sums all;
        std::map<QString, Sums> byLine, byShift, byDay, byWeek, byMonth;
        for (const runs::Run& r : runs) {
            if (!taken(r))
                continue;
            all.add(r);
            byLine[r.description.line].add(r);
            byShift[r.description.shift].add(r);
            byDay[r.description.date.toString(Qt::ISODate)].add(r);
            byWeek[isoWeek(r.description.date)].add(r);
            byMonth[r.description.date.toString(QStringLiteral("yyyy-MM"))].add(r);
        }
        compareSums(store->total(f), all);
        const std::vector<std::pair<journal::Grouping, const std::map<QString, Sums>*>> groupings {
            { journal::Grouping::Line, &byLine }, { journal::Grouping::Shift, &byShift },
            { journal::Grouping::Day, &byDay }, { journal::Grouping::Week, &byWeek },
            { journal::Grouping::Month, &byMonth }
        };
        for (const auto& [grouping, expected] : groupings) {
            const auto groups = store->groups(f, grouping);
            QCOMPARE(groups.size(), expected->size());
            for (const journal::RollUp& g : groups) {
                // Each group the store returns must be expected; together with the equal counts
                // above, the two sets of groups are the same.
                QVERIFY2(expected->count(g.group), qPrintable(g.group));
                compareSums(g, expected->at(g.group));
            }
        }
    }

    // A roll-up of one run shows that run's own figures and texts.
    for (const runs::Run& r : runs) {
        // Order text, one day and one line usually pick out a single run; any filter that catches
        // more than one is skipped.
        journal::Filter one;
        one.text = r.description.order;
        one.from = one.to = r.description.date;
        one.line = r.description.line;
        const journal::RollUp single = store->total(one);
        if (single.runs != 1)
            continue;
        // A roll-up of one run must reproduce the run's own percentages bit for bit and its texts
        // exactly, not a recomputed approximation.
        QVERIFY(sameBits(single.availabilityPercent, r.results.availabilityPercent));
        QVERIFY(sameBits(single.utilisationPercent, r.results.utilisationPercent));
        QVERIFY(sameBits(single.qualityPercent, r.results.qualityPercent));
        QVERIFY(sameBits(single.oeePercent, r.results.oeePercent));
        QCOMPARE(single.availabilityText, r.results.availabilityText);
        QCOMPARE(single.oeeText, r.results.oeeText);
    }
}

// 83 % of 480 minutes and 50 % of 60 minutes are 79 % of 540 minutes, not 66.5 %.
void TestJournal::rollUpOfTwoRunsWeighsTheirTimes()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("weighed.fdb")), true);
    auto run = [](int minutes, int breakdowns) {
        runs::Run r;
        r.inputs.orderedMinutes = minutes;
        r.inputs.breakdownMinutes = breakdowns;
        // Working time equals the ordered time minus breakdowns, so each run uses all of its
        // available time and utilisation comes out at 100.
        r.inputs.workingMinutes = minutes - breakdowns;
        r.inputs.quantity = 100;
        r.inputs.breakdownCount = 1;
        r.results = runs::compute(r.inputs);
        r.description.date = QDate(2026, 3, 2);
        r.description.line = QStringLiteral("L1");
        return r;
    };
    const runs::Run long_ = run(480, 80), short_ = run(60, 30);
    // The long run has 400 of 480 minutes available, 83.3 %, and the short run 30 of 60, 50 %.
    QCOMPARE(qRound(long_.results.availabilityPercent), 83);
    QCOMPARE(qRound(short_.results.availabilityPercent), 50);
    store->saveAll({ long_, short_ });
    const journal::RollUp r = store->total({});
    QCOMPARE(qRound(r.availabilityPercent), 80); // 430 of 540 minutes: 79.6 %
    // 43000 / 540 = 79.63, the weighted ratio, and not the mean 66.5 of the two percentages.
    QVERIFY(std::abs(r.availabilityPercent - 43000.0f / 540) < 1e-3);
    QCOMPARE(r.utilisationPercent, 100.0f);
}

namespace {

// Each run with the id the journal gave it.
using Saved = std::vector<std::pair<std::int64_t, runs::Run>>;

// Pairs each run with the id at the same position in the returned list.
Saved saveAll(journal::Store& store, const std::vector<runs::Run>& runs)
{
    const auto ids = store.saveAll(runs);
    Saved out;
    for (std::size_t i = 0; i < runs.size(); ++i)
        out.emplace_back(ids[i], runs[i]);
    return out;
}

Saved stored(const std::vector<StoredRun>& rows)
{
    Saved out;
    for (const StoredRun& r : rows)
        out.emplace_back(r.id, r.run);
    return out;
}

// Applies the store's filter rules to a run: the dates are inclusive, an empty line or shift means
// any, and the text matches the order or the note without regard to case, so "zl/1" matches
// "ZL/123".
bool takes(const journal::Filter& f, const runs::Run& r)
{
    const runs::Description& d = r.description;
    return (!f.from.isValid() || d.date >= f.from) && (!f.to.isValid() || d.date <= f.to)
        && (f.line.isEmpty() || d.line == f.line) && (f.shift.isEmpty() || d.shift == f.shift)
        && (f.text.isEmpty() || d.order.contains(f.text, Qt::CaseInsensitive)
            || d.note.contains(f.text, Qt::CaseInsensitive));
}

// A week starts on its Monday: `dayOfWeek` runs from 1 (Monday) to 7, so Sunday 2026-03-08 moves
// back 6 days to 2026-03-02. A month starts on its first day, and any other grouping keeps the
// date itself.
QDate periodOf(journal::Grouping g, const QDate& d)
{
    if (g == journal::Grouping::Week)
        return d.addDays(1 - d.dayOfWeek());
    if (g == journal::Grouping::Month)
        return QDate(d.year(), d.month(), 1);
    return d;
}

// What a period's point must show, from its runs.
struct Period {
    Sums sums;
    QDate earliest;
    std::set<QString> lines, shifts;
};

// A point names a line or a shift only when all of its runs share it; otherwise the name is empty.
QString onlyOne(const std::set<QString>& names)
{
    return names.size() == 1 ? *names.begin() : QString();
}

// The trend by day, week or month against sums of the runs the filter takes.
void compareTrend(journal::Store& store, const journal::Filter& f, journal::Grouping g, const Saved& runs)
{
    // Keyed by the period's first day, so iterating the map follows the ascending order that the
    // points must have.
    std::map<QDate, Period> expected;
    for (const auto& [id, r] : runs) {
        if (!takes(f, r))
            continue;
        Period& p = expected[periodOf(g, r.description.date)];
        p.sums.add(r);
        if (!p.earliest.isValid() || r.description.date < p.earliest)
            p.earliest = r.description.date;
        p.lines.insert(r.description.line);
        p.shifts.insert(r.description.shift);
    }
    // A maximum of 0 runs asks for one point per period, not for single runs.
    const auto points = store.trend(f, g, 0);
    QCOMPARE(points.size(), expected.size());
    auto it = expected.begin();
    for (const journal::TrendPoint& p : points) {
        const QDate first = it->first;
        QCOMPARE(p.firstDate, first);
        switch (g) {
        case journal::Grouping::Week:
            QCOMPARE(p.figures.group, isoWeek(first));
            // A week point ends on the Sunday 6 days after its Monday.
            QCOMPARE(p.lastDate.dayOfWeek(), 7);
            QCOMPARE(first.daysTo(p.lastDate), 6);
            break;
        case journal::Grouping::Month:
            QCOMPARE(p.figures.group, first.toString(QStringLiteral("yyyy-MM")));
            // A month point ends on the month's last day, 28 to 31 days after its first.
            QCOMPARE(p.lastDate, QDate(first.year(), first.month(), first.daysInMonth()));
            break;
        default:
            QCOMPARE(p.figures.group, first.toString(Qt::ISODate));
            QCOMPARE(p.lastDate, first);
        }
        compareSums(p.figures, it->second.sums);
        QCOMPARE(p.figures.firstDate, it->second.earliest);
        QCOMPARE(p.line, onlyOne(it->second.lines));
        QCOMPARE(p.shift, onlyOne(it->second.shifts));
        // Period points carry no run id and no start time.
        QCOMPARE(p.runId, 0);
        QVERIFY(!p.start.isValid());
        ++it;
    }
}

// The latest `maxRuns` runs the filter takes, each as its own point, in time order.
void compareRunTrend(
    journal::Store& store, const journal::Filter& f, journal::Grouping g, int maxRuns, const Saved& runs)
{
    Saved taken;
    for (const auto& entry : runs)
        if (takes(f, entry.second))
            taken.push_back(entry);
    // Runs are ordered by their start key with ties by id, for example two runs at the same start
    // keep the order of their ids.
    const auto key = [](const auto& e) { return std::pair(journal::columns::startKey(e.second.description), e.first); };
    std::sort(taken.begin(), taken.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    // Only the latest `maxRuns` remain, for example 120 taken runs with a limit of 25 drop the
    // first 95.
    if (taken.size() > std::size_t(maxRuns))
        taken.erase(taken.begin(), taken.end() - maxRuns);
    const auto points = store.trend(f, g, maxRuns);
    QCOMPARE(points.size(), taken.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const journal::TrendPoint& p = points[i];
        const runs::Run& r = taken[i].second;
        QCOMPARE(p.runId, taken[i].first);
        QCOMPARE(p.firstDate, r.description.date);
        QCOMPARE(p.lastDate, r.description.date);
        QCOMPARE(p.start, r.description.start);
        QCOMPARE(p.line, r.description.line);
        QCOMPARE(p.shift, r.description.shift);
        // A point of a single run has no group name.
        QVERIFY(p.figures.group.isEmpty());
        Sums one;
        one.add(r);
        compareSums(p.figures, one);
        QVERIFY(sameBits(p.figures.oeePercent, r.results.oeePercent));
        QVERIFY(sameBits(p.figures.availabilityPercent, r.results.availabilityPercent));
        QVERIFY(sameBits(p.figures.utilisationPercent, r.results.utilisationPercent));
        QVERIFY(sameBits(p.figures.qualityPercent, r.results.qualityPercent));
        QCOMPARE(p.figures.oeeText, r.results.oeeText);
        QCOMPARE(p.figures.qualityText, r.results.qualityText);
    }
}

// A run's lost seconds by cause, from its inputs and the model's results: the changeover's
// loss share is what the operating time loses to it on the way to the available time.
std::array<std::int64_t, 6> lostIn(const runs::Run& r)
{
    // Yields six losses in the order planned, changeover, unplanned, breakdowns, available time
    // not worked, and rejects' recovery; `compareLosses` takes each index as the number of a
    // `LossCause`.
    const recalculation::Times t = r.inputs.times();
    const runs::Results& res = r.results;
    // Negative losses count as zero, so inconsistent inputs such as a negative planned stoppage
    // lose nothing.
    const auto loss = [](std::int64_t v) { return std::max<std::int64_t>(v, 0); };
    // The changeover loss is what the model's operating time loses beyond breakdowns and unplanned
    // stops before reaching the available time; it therefore follows the classification mode
    // without restating the mode's rules.
    const std::int64_t changeover
        = std::int64_t { res.operatingSeconds } - res.availableSeconds - t.breakdowns - t.unplanned;
    // The time to remake the rejects is rounded with `llrint`, which rounds half to even in the
    // default mode: 6.5 s × 13 = 84.5 s gives 84.
    const std::int64_t recovery = std::llrint(static_cast<long double>(r.inputs.cycleSeconds) * r.inputs.rejects);
    return { loss(t.planned), loss(changeover), loss(t.unplanned), loss(t.breakdowns),
        loss(std::int64_t { res.availableSeconds } - res.utilisedSeconds), loss(recovery) };
}

void compareLosses(journal::Store& store, const journal::Filter& f, const Saved& runs)
{
    // For each cause, `seconds` sums the loss and `counts` counts the runs with a loss above zero
    // in it.
    std::array<std::int64_t, 6> seconds {}, counts {};
    for (const auto& [id, r] : runs) {
        if (!takes(f, r))
            continue;
        const auto lost = lostIn(r);
        for (std::size_t c = 0; c < lost.size(); ++c) {
            seconds[c] += lost[c];
            counts[c] += lost[c] > 0 ? 1 : 0;
        }
    }
    const auto losses = store.losses(f);
    // Every cause is listed, even one with no loss and even when the filter takes no runs.
    QCOMPARE(losses.size(), std::size_t(6));
    std::set<journal::LossCause> seen;
    for (std::size_t i = 0; i < losses.size(); ++i) {
        const journal::Loss& l = losses[i];
        const auto c = static_cast<std::size_t>(l.cause);
        seen.insert(l.cause);
        QCOMPARE(l.seconds, seconds.at(c));
        QCOMPARE(l.runs, counts.at(c));
        if (i > 0) {
            const journal::Loss& before = losses[i - 1];
            // Losses are sorted by seconds, largest first, and equal seconds by ascending cause
            // number.
            QVERIFY(before.seconds > l.seconds || (before.seconds == l.seconds && before.cause < l.cause));
        }
    }
    QCOMPARE(seen.size(), std::size_t(6));
}

} // namespace

// Points of days, weeks across the turn of the year, and months are roll-ups of their runs;
// without a period, the latest runs each with its own figures. Half the runs are saved one
// by one and half in one bulk load, which makes its days' sums at its end, on the same days.
void TestJournal::trendPointsAreRollUpsOfTheirRuns()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("trend.fdb")), true);
    RandomRuns random(11, 3, 70);
    std::vector<runs::Run> runs;
    for (int i = 0; i < 300; ++i) {
        runs.push_back(random.next());
        runs.back().description.date = runs.back().description.date.addDays(-20); // from 2025-12-12
    }
    // A day of one line and one shift.
    for (int i = 0; i < 3; ++i) {
        runs.push_back(random.next());
        runs.back().description.date = QDate(2026, 3, 2);
        runs.back().description.line = QStringLiteral("Linia 1");
        runs.back().description.shift = QStringLiteral("Zmiana 2");
    }
    // Of the 303 runs, 151 go through `saveAll` and the other 152 through `saveEach`, so both ways
    // of saving feed the same day sums.
    const auto half = runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2);
    store->saveAll({ runs.begin(), half });
    auto next = half;
    // `saveEach` returns the number of runs it stored, here the 152 of the second half.
    QCOMPARE(store->saveEach([&](runs::Run& run) {
        if (next == runs.end())
            return false;
        run = *next++;
        return true;
    }),
        static_cast<std::int64_t>(runs.end() - half));
    const Saved saved = stored(everyRun(*store));
    QCOMPARE(saved.size(), runs.size());

    journal::Filter lineAndDates;
    lineAndDates.line = QStringLiteral("Linia 2");
    lineAndDates.from = QDate(2025, 12, 25);
    lineAndDates.to = QDate(2026, 1, 20);
    journal::Filter shift;
    shift.shift = QStringLiteral("Zmiana 3");
    journal::Filter text;
    text.text = QStringLiteral("zl/1");
    // Lower-case "zl/1" against orders written "ZL/…" checks that the text filter ignores case.
    for (const journal::Filter& f : { journal::Filter {}, lineAndDates, shift, text }) {
        for (const auto g : { journal::Grouping::Day, journal::Grouping::Week, journal::Grouping::Month }) {
            compareTrend(*store, f, g, saved);
            // Stops after the first failure so that one wrong point does not bury it under many
            // follow-on messages.
            if (QTest::currentTestFailed())
                return;
        }
        // Without a period grouping, the points are single runs: 25 keeps only the latest ones,
        // and 1000 is more than there are, so it keeps them all.
        compareRunTrend(*store, f, journal::Grouping::None, 25, saved);
        compareRunTrend(*store, f, journal::Grouping::Line, 1000, saved);
    }
    // Grouping by shift gives no trend points.
    QVERIFY(store->trend({}, journal::Grouping::Shift, 0).empty());
    // From 2025-12-25 the first week point starts on Monday 2025-12-22, in the old year, so weeks
    // across the turn of the year are covered.
    QVERIFY(store->trend(lineAndDates, journal::Grouping::Week, 0).front().firstDate < QDate(2026, 1, 1));
}

// The changeover's loss share under every classification, and the other causes, against
// sums of each run's losses.
void TestJournal::lossesAreSummedByCause()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("losses.fdb")), true);
    struct Case {
        const char* line;
        int mode;
        int changeover;
        int normative;
        int changeoverLoss; // minutes
    };
    // Each line's expected changeover loss in minutes: mode 0 loses nothing and mode 1 loses the
    // whole changeover. Modes 2 and 3 lose only the excess over the norm, for example 30 − 20 = 10
    // and 45 − 20 = 25, and nothing at or below it. The modes -1 and 4, outside this range, lose
    // nothing.
    const Case cases[] = {
        { "not a loss", 0, 30, 20, 0 },
        { "a loss", 1, 30, 20, 30 },
        { "above the norm", 2, 30, 20, 10 },
        { "below the norm", 2, 12, 20, 0 },
        { "at the norm", 2, 20, 20, 0 },
        { "above the norm too", 3, 45, 20, 25 },
        { "below the norm too", 3, 5, 20, 0 },
        { "mode -1", -1, 30, 20, 0 },
        { "mode 4", 4, 30, 20, 0 },
    };
    std::vector<runs::Run> runs;
    for (const Case& c : cases) {
        runs::Run r;
        recalculation::Inputs& in = r.inputs;
        in.orderedMinutes = 480;
        in.plannedMinutes = 30;
        in.changeoverMinutes = c.changeover;
        in.normativeMinutes = c.normative;
        in.changeoverMode = c.mode;
        in.unplannedMinutes = 15;
        in.breakdownMinutes = 20;
        in.workingMinutes = 300;
        in.quantity = 1000;
        in.rejects = 13;
        in.cycleSeconds = 6.5; // 84.5 s of recovery, rounded to even
        in.breakdownCount = 2;
        r.results = runs::compute(in);
        r.description.date = QDate(2026, 4, 1);
        r.description.line = QLatin1String(c.line);
        r.description.order = QStringLiteral("ZL/%1").arg(c.mode);
        runs.push_back(r);
    }
    // Rest entered as planned stoppage and more work than the available time lose nothing.
    runs::Run odd = runs.front();
    odd.description.line = QStringLiteral("inconsistent");
    odd.inputs.plannedMinutes = -10;
    odd.inputs.workingMinutes = 470;
    odd.results = runs::compute(odd.inputs);
    runs.push_back(odd);
    // Random runs on other lines and days make sure that the per-line filters below really exclude
    // runs.
    RandomRuns random(12, 3, 30);
    for (int i = 0; i < 100; ++i)
        runs.push_back(random.next());
    const Saved saved = saveAll(*store, runs);

    for (const Case& c : cases) {
        journal::Filter f;
        f.line = QLatin1String(c.line);
        const auto losses = store->losses(f);
        const auto changeover = std::find_if(losses.begin(), losses.end(),
            [](const journal::Loss& l) { return l.cause == journal::LossCause::Changeover; });
        // The store reports seconds, so the case's minutes are multiplied by 60, for example 25
        // minutes give 1500 seconds.
        QCOMPARE(changeover->seconds, c.changeoverLoss * 60);
        QCOMPARE(changeover->runs, c.changeoverLoss > 0 ? 1 : 0);
        QVERIFY(std::any_of(losses.begin(), losses.end(),
            [](const journal::Loss& l) { return l.cause == journal::LossCause::QualityLoss && l.seconds == 84; }));
        compareLosses(*store, f, saved);
    }
    journal::Filter oddOnly;
    oddOnly.line = QStringLiteral("inconsistent");
    journal::Filter lineAndDates;
    lineAndDates.line = QStringLiteral("Linia 2");
    lineAndDates.from = QDate(2026, 1, 5);
    lineAndDates.to = QDate(2026, 1, 20);
    journal::Filter text;
    text.text = QStringLiteral("zl/2");
    journal::Filter none;
    none.line = QStringLiteral("no such line");
    for (const journal::Filter& f : { journal::Filter {}, oddOnly, lineAndDates, text, none })
        compareLosses(*store, f, saved);
    // With no runs all seconds are 0, so the tie rule alone orders the causes by number.
    const auto nothing = store->losses(none);
    for (std::size_t i = 0; i < nothing.size(); ++i)
        QCOMPARE(nothing[i].cause, static_cast<journal::LossCause>(i));
}

void TestJournal::pagesFollowEveryOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("oneLine");
    const std::vector<std::pair<const char*, journal::SortColumn>> columns { { "start", journal::SortColumn::Start },
        { "shift", journal::SortColumn::Shift }, { "line", journal::SortColumn::Line },
        { "order", journal::SortColumn::Order }, { "oee", journal::SortColumn::Oee },
        { "availability", journal::SortColumn::Availability }, { "utilisation", journal::SortColumn::Utilisation },
        { "quality", journal::SortColumn::Quality }, { "ordered", journal::SortColumn::OrderedMinutes },
        { "working", journal::SortColumn::WorkingMinutes }, { "quantity", journal::SortColumn::Quantity },
        { "rejects", journal::SortColumn::Rejects } };
    // 12 columns, both directions, and with or without a line filter give 48 rows.
    for (const auto& [name, column] : columns)
        for (const bool descending : { true, false })
            for (const bool oneLine : { false, true })
                QTest::addRow("%s %s%s", name, descending ? "desc" : "asc", oneLine ? " one line" : "")
                    << int(column) << descending << oneLine;
}

// Page by page, in every order, each run comes exactly once and in the order of its key
// (ties by id), as sorting all the runs gives it.
void TestJournal::pagesFollowEveryOrder()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(bool, oneLine);
    std::unique_ptr<journal::Store>& store = pagesStore_;
    std::vector<StoredRun>& saved = pagesRuns_;
    // Only the first row builds the shared journal; later rows reuse it and its runs.
    if (!store) {
        store = journal::Store::open(fixture_->fresh(QStringLiteral("pages.fdb")), true);
        RandomRuns random(4, 3, 5); // few days and lines: many equal keys
        std::vector<runs::Run> runs;
        for (int i = 0; i < 150; ++i)
            runs.push_back(random.next());
        // One run gets an invalid start time, so that the sort also has to place a null key.
        runs[3].description.start = QTime();
        runs[3].results = runs::compute(runs[3].inputs);
        store->saveAll(runs);
        saved = everyRun(*store);
    }
    const journal::Sort sort { journal::SortColumn(column), descending };
    journal::Filter filter;
    if (oneLine)
        filter.line = QStringLiteral("Linia 2");
    std::vector<StoredRun> expected;
    for (const StoredRun& r : saved)
        if (filter.line.isEmpty() || r.run.description.line == filter.line)
            expected.push_back(r);
    // The expected order uses the store's own key values, compared with `QVariant::compare`, so
    // only the order is tested and not how the keys are made.
    auto key = [&](const StoredRun& r) { return store->positionOf(r, sort).key; };
    // Equal keys fall back to the id, ascending or descending with the sort.
    std::stable_sort(expected.begin(), expected.end(), [&](const StoredRun& a, const StoredRun& b) {
        const QPartialOrdering order = QVariant::compare(key(a), key(b));
        if (order == QPartialOrdering::Equivalent)
            return descending ? a.id > b.id : a.id < b.id;
        return descending ? order == QPartialOrdering::Greater : order == QPartialOrdering::Less;
    });
    // Pages of 7 split the 150 runs into 21 full pages and one of 3, so that many page boundaries
    // fall between equal keys.
    const std::vector<StoredRun> paged = everyRun(*store, filter, sort, 7);
    QCOMPARE(paged.size(), expected.size());
    for (std::size_t i = 0; i < paged.size(); ++i)
        QCOMPARE(paged[i].id, expected[i].id);
}

void TestJournal::descriptionsEditDeleteAndRestore()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("edit.fdb")), true);
    RandomRuns random(5);
    std::vector<runs::Run> runs { random.next(), random.next(), random.next() };
    runs[0].description.line = QStringLiteral("Prasa B");
    runs[1].description.line = QStringLiteral("Prasa A");
    runs[2].description.line = QStringLiteral("Prasa C");
    const auto ids = store->saveAll(runs);
    // The lines come back in alphabetical order, although they were saved as B, A, C.
    QCOMPARE(store->lines(), QStringList({ "Prasa A", "Prasa B", "Prasa C" }));
    QCOMPARE(store->lastLine(), QStringLiteral("Prasa C"));

    const StoredRun before = *store->load(ids[0]);
    runs::Description d = before.run.description;
    d.line = QStringLiteral("Prasa D");
    d.shift = QStringLiteral("II");
    d.date = QDate(2027, 5, 6);
    d.start = QTime(22, 15);
    d.order = QStringLiteral("nowe");
    d.note = QStringLiteral("poprawiona");
    d.savedBy = QStringLiteral("ktoś inny"); // who saved it stays
    store->updateDescription(ids[0], d);
    const StoredRun after = *store->load(ids[0]);
    QCOMPARE(after.run.description.line, d.line);
    QCOMPARE(after.run.description.date, d.date);
    QCOMPARE(after.run.description.start, d.start);
    QCOMPARE(after.run.description.note, d.note);
    // The editor's `savedBy` is ignored: who saved the run and when stay as they were.
    QCOMPARE(after.run.description.savedBy, before.run.description.savedBy);
    QCOMPARE(after.run.description.savedAt, before.run.description.savedAt);
    QCOMPARE(after.run.inputs, before.run.inputs);
    QVERIFY(identical(after.run.results, before.run.results));
    journal::Filter onD;
    onD.line = d.line;
    onD.from = onD.to = d.date;
    QCOMPARE(store->total(onD).runs, 1);
    // After the edit, the first run's line is "Prasa D", so "Prasa A" still heads the line groups.
    QCOMPARE(store->groups({}, journal::Grouping::Line).front().group, QStringLiteral("Prasa A"));
    // The day sums follow a run to its new day, line and shift.
    compareTrend(*store, {}, journal::Grouping::Day, stored(everyRun(*store)));
    compareTrend(*store, onD, journal::Grouping::Month, stored(everyRun(*store)));

    // 999999 is not an id, so only two runs are removed; `removed` holds them in the order given,
    // so `removed[1]` is the run of `ids[2]`.
    const auto removed = store->remove({ ids[0], ids[2], 999999 });
    QCOMPARE(removed.size(), std::size_t(2));
    QCOMPARE(store->total({}).runs, 1);
    // Editing a removed run throws instead of creating it again.
    QVERIFY_THROWS_EXCEPTION(journal::Error, store->updateDescription(ids[2], d));
    // Restoring brings the runs back under their old ids, as `load(ids[2])` shows.
    store->restore(removed);
    QCOMPARE(store->total({}).runs, 3);
    const StoredRun back = *store->load(ids[2]);
    QCOMPARE(back.run.description, removed[1].run.description);
    QCOMPARE(back.run.inputs, removed[1].run.inputs);
    QVERIFY(identical(back.run.results, removed[1].run.results));
    // A restore that cannot be done whole does nothing.
    QVERIFY_THROWS_EXCEPTION(journal::Error, store->restore(removed));
    QCOMPARE(store->total({}).runs, 3);
    compareTrend(*store, {}, journal::Grouping::Day, stored(everyRun(*store)));
    compareLosses(*store, {}, stored(everyRun(*store)));
}

void TestJournal::hostileText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    const QString sql = QStringLiteral("x'); DELETE FROM RUNS; --");
    const QString markup = QStringLiteral("<b>gruby</b><script>alert(1)</script>&amp;");
    const QString control = QStringLiteral("a\tb\r\nc\x01\x1b[31m\x7f");
    const QString emoji = QStringLiteral("Linia 😀 ü");
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const QString longText(10000, u'ż');
    // 4 fields × 7 texts give 28 rows. The lone surrogate and NUL are refused in every field, and
    // 10000 characters are stored only in the note.
    for (const char* field : { "line", "shift", "order", "note" }) {
        QTest::addRow("%s sql", field) << field << sql << true;
        QTest::addRow("%s markup", field) << field << markup << true;
        QTest::addRow("%s control", field) << field << control << true;
        QTest::addRow("%s emoji", field) << field << emoji << true;
        QTest::addRow("%s lone surrogate", field) << field << lone << false;
        QTest::addRow("%s nul", field) << field << QStringLiteral("a%1b").arg(QChar(0)) << false;
        QTest::addRow("%s 10000 characters", field) << field << longText << (QByteArray(field) == "note");
    }
}

// Stored and read back exactly, or refused with a message naming the field, the journal
// unchanged.
void TestJournal::hostileText()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    // All rows share one journal, so the counts before and after each row show that a refused text
    // added nothing.
    std::unique_ptr<journal::Store>& store = hostileStore_;
    if (!store)
        store = journal::Store::open(fixture_->fresh(QStringLiteral("hostile.fdb")), true);
    RandomRuns random(6);
    runs::Run r = random.next();
    runs::Description& d = r.description;
    // `target` refers to the field this row fills.
    QString& target = field == u"line" ? d.line : field == u"shift" ? d.shift : field == u"order" ? d.order : d.note;
    target = text;
    const std::int64_t before = store->total({}).runs;
    if (!stored) {
        try {
            store->save(r);
            QFAIL("stored");
        } catch (const journal::Error& e) {
            // The refusal must name the field, which the test checks through the word it expects
            // in the message.
            QVERIFY2(e.message().contains(QStringLiteral("Pole")), qPrintable(e.message()));
        }
        QCOMPARE(store->total({}).runs, before);
        return;
    }
    const std::int64_t id = store->save(r);
    const StoredRun back = *store->load(id);
    QCOMPARE(back.run.description.line, d.line);
    QCOMPARE(back.run.description.shift, d.shift);
    QCOMPARE(back.run.description.order, d.order);
    QCOMPARE(back.run.description.note, d.note);
    QCOMPARE(store->total({}).runs, before + 1);
    journal::Filter f;
    // The text search runs only over order and note, so the first 50 characters of the text must
    // find the run only in those two fields.
    f.text = text.left(50);
    if (field == u"order" || field == u"note")
        QVERIFY(store->total(f).runs >= 1);
}

namespace {

// A database of the journal's server or file, with a transaction, outside the store.
struct RawDatabase {
    platform::TpFIBDatabase db;
    std::unique_ptr<platform::TpFIBTransaction> t;
    explicit RawDatabase(const Connection& c)
    {
        db.DBName = c.database;
        db.HostName = c.host;
        db.Port = c.port;
        db.Password = c.password;
        db.Open();
        t = std::make_unique<platform::TpFIBTransaction>(&db);
    }
    QVariant scalar(const QString& sql)
    {
        journal::Session s(*t);
        return s.scalar(sql);
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        journal::Session s(*t);
        // Each `exec` commits at once, so its effect is visible to any connection opened after it.
        s.exec(sql, params);
        s.commit();
    }
    // The runs as a program of the first schema stored them, in one transaction.
    void insertFirstColumns(const std::vector<runs::Run>& runs)
    {
        QStringList names, marks;
        for (const journal::columns::Column& c : journal::columns::all()) {
            if (journal::columns::stepOf(c) == 1) {
                names << QLatin1String(c.name);
                marks << QStringLiteral("?");
            }
        }
        const QString sql = QStringLiteral("INSERT INTO RUNS (%1) VALUES (%2)")
                                .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        journal::Session s(*t);
        for (const runs::Run& run : runs) {
            QVariantList values;
            for (const journal::columns::Column& c : journal::columns::all())
                if (journal::columns::stepOf(c) == 1)
                    values << c.value(run);
            s.exec(sql, values);
        }
        s.commit();
    }
};

// Compares the fields that the trend shows, with OEE to the bit, and requires both lists to have
// the same length.
bool samePoints(const std::vector<journal::TrendPoint>& a, const std::vector<journal::TrendPoint>& b)
{
    const auto same = [](const journal::TrendPoint& x, const journal::TrendPoint& y) {
        const journal::RollUp &f = x.figures, &g = y.figures;
        return x.firstDate == y.firstDate && x.lastDate == y.lastDate && x.start == y.start && x.line == y.line
            && x.shift == y.shift && f.group == g.group && f.firstDate == g.firstDate && f.runs == g.runs
            && f.orderedSeconds == g.orderedSeconds && f.operatingSeconds == g.operatingSeconds
            && f.availableSeconds == g.availableSeconds && f.workingSeconds == g.workingSeconds
            && f.produced == g.produced && f.rejects == g.rejects && sameBits(f.oeePercent, g.oeePercent)
            && f.oeeText == g.oeeText;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

bool sameLosses(const std::vector<journal::Loss>& a, const std::vector<journal::Loss>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const journal::Loss& x, const journal::Loss& y) {
        return x.cause == y.cause && x.seconds == y.seconds && x.runs == y.runs;
    });
}

} // namespace

void TestJournal::journalCreatedOnlyBySaving()
{
    // Skipped on a server, because there the database must exist already.
    if (fixture_->usesServer())
        QSKIP("a server's database is made by its administrator");
    Connection where;
    where.database = fixture_->path(QStringLiteral("later/deeper/dziennik.fdb"));
    // Opening without creating must throw; opening with creating succeeds, but no file appears
    // until the first save.
    QVERIFY_THROWS_EXCEPTION(journal::Error, journal::Store::open(where, false));
    const auto store = journal::Store::open(where, true);
    QVERIFY(store->page({}, {}, std::nullopt, 10).empty());
    QCOMPARE(store->total({}).runs, 0);
    QVERIFY(store->lines().isEmpty());
    QVERIFY(!QFile::exists(where.database));
    RandomRuns random(7);
    store->save(random.next());
    QVERIFY(QFile::exists(where.database));
    QCOMPARE(journal::Store::open(where, false)->total({}).runs, 1);
}

void TestJournal::olderJournalIsUpgraded()
{
    Connection where = fixture_->fresh(QStringLiteral("old.fdb"));
    RandomRuns random(8);
    runs::Run run = random.next();
    run.description.savedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    run.description.savedBy = QStringLiteral("dawny");
    {
        // `fresh` leaves an embedded file unmade, so it is created here; on a server `fresh` has
        // made it already.
        if (where.embedded()) {
            platform::TpFIBDatabase create;
            create.DBName = where.database;
            create.CreateDatabase();
        }
        RawDatabase raw(where);
        // Brings the empty database only up to schema version 1, as a program of that version
        // would have left it.
        journal::schema::upgrade(*raw.t, 1);
        QCOMPARE(journal::schema::version(*raw.t), 1);
        raw.insertFirstColumns({ run });
        // The index on descending start times does not exist yet at version 1.
        QVERIFY(!raw.scalar(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'RUNS_START_DESC'"))
                     .isValid());
    }
    const auto store = journal::Store::open(where, false);
    const auto rows = store->page({}, {}, std::nullopt, 10);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].run.description, run.description);
    QVERIFY(identical(rows[0].run.results, run.results));
    QCOMPARE(store->total({}).produced, run.inputs.quantity);
    // After a save through the store, the schema is at the latest version and the index exists.
    store->save(random.next());
    RawDatabase raw(where);
    QCOMPARE(journal::schema::version(*raw.t), journal::schema::latestVersion());
    QVERIFY(raw.scalar(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'RUNS_START_DESC'")).isValid());
}

// A journal of the schema before the losses were kept gets them from its runs when it is
// brought up to date: its trend and losses are those of the same runs saved afresh.
void TestJournal::upgradedJournalHasTheSameTrendAndLosses()
{
    // The schema version up to which the old journal is built, before the losses were kept.
    const int before = 4;
    RandomRuns random(13, 3, 45);
    std::vector<runs::Run> runs;
    for (int i = 0; i < 150; ++i) {
        runs.push_back(random.next());
        runs.back().description.savedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc());
        runs.back().description.savedBy = QStringLiteral("dawny");
    }
    const Connection old = fixture_->fresh(QStringLiteral("before-losses.fdb"));
    {
        if (old.embedded()) {
            platform::TpFIBDatabase create;
            create.DBName = old.database;
            create.CreateDatabase();
        }
        RawDatabase raw(old);
        journal::schema::upgrade(*raw.t, before);
        raw.insertFirstColumns(runs);
    }
    const auto upgraded = journal::Store::open(old, false);
    // The same runs saved into a new journal give the figures that the upgraded journal must
    // match.
    const auto fresh = journal::Store::open(fixture_->fresh(QStringLiteral("after-losses.fdb")), true);
    fresh->saveAll(runs);
    journal::Filter line;
    line.line = QStringLiteral("Linia 3");
    for (const journal::Filter& f : { journal::Filter {}, line }) {
        for (const auto g :
            { journal::Grouping::Day, journal::Grouping::Week, journal::Grouping::Month, journal::Grouping::None }) {
            const auto points = upgraded->trend(f, g, 40);
            QVERIFY(!points.empty());
            QVERIFY(samePoints(points, fresh->trend(f, g, 40)));
        }
        QVERIFY(sameLosses(upgraded->losses(f), fresh->losses(f)));
    }
    // Besides agreeing with a new journal, the upgraded losses must equal the sums taken from the
    // runs it holds.
    compareLosses(*upgraded, {}, stored(everyRun(*upgraded)));
}

void TestJournal::newerJournalIsRefusedUntouched()
{
    const Connection where = fixture_->fresh(QStringLiteral("newer.fdb"));
    RandomRuns random(9);
    journal::Store::open(where, true)->save(random.next());
    {
        RawDatabase raw(where);
        // Writes a schema version far above any this program knows.
        raw.exec(QStringLiteral("INSERT INTO JOURNAL_SCHEMA (VERSION) VALUES (?)"), { 99 });
    }
    try {
        journal::Store::open(where, true);
        QFAIL("opened");
    } catch (const journal::Error& e) {
        // The refusal must say that the journal is newer, checked through the words it expects.
        QVERIFY2(e.message().contains(QStringLiteral("nowszej wersji")), qPrintable(e.message()));
    }
    RawDatabase raw(where);
    // The refusal wrote nothing: the version and the single run are as they were.
    QCOMPARE(raw.scalar(QStringLiteral("SELECT MAX(VERSION) FROM JOURNAL_SCHEMA")).toInt(), 99);
    QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM RUNS")).toInt(), 1);
}

void TestJournal::damagedOrForeignFileIsRefusedUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray pages(64 * 1024, '\0');
    for (qsizetype i = 0; i < pages.size(); ++i)
        pages[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    QTest::newRow("short text") << QByteArray("to nie jest baza danych\n");
    QTest::newRow("pages of noise") << pages;
    // An empty content stands for a real database holding another program's table; it is built
    // below instead of written as bytes.
    QTest::newRow("database of something else") << QByteArray();
}

// Nothing is written to a file the journal cannot read as its own, and the reason is given.
void TestJournal::damagedOrForeignFileIsRefusedUntouched()
{
    QFETCH(QByteArray, content);
    // The data tag becomes the file name with dashes for spaces, for example "bad-short-text.fdb".
    const QString name = QStringLiteral("bad-%1.fdb").arg(QTest::currentDataTag()).replace(u' ', u'-');
    Connection where = JournalFixture::serverConnection();
    where.database = fixture_->path(name);
    if (content.isEmpty()) {
        where = fixture_->fresh(name);
        if (where.embedded()) {
            platform::TpFIBDatabase create;
            create.DBName = where.database;
            create.CreateDatabase();
        }
        RawDatabase(where).exec(QStringLiteral("CREATE TABLE KLIENCI (ID INTEGER, NAZWA VARCHAR(40))"));
    } else {
        QFile f(where.database);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Only the written files are compared byte by byte; the foreign database is checked by its
    // tables instead.
    const QByteArray before = content.isEmpty() ? QByteArray() : contentOf(where.database);
    RandomRuns random(10);
    try {
        const auto store = journal::Store::open(where, true);
        store->save(random.next());
        QFAIL("saved");
    } catch (const journal::Error& e) {
        QVERIFY(!e.message().isEmpty());
    }
    if (content.isEmpty()) {
        RawDatabase raw(where);
        // Neither of the journal's tables may have been added to the foreign database.
        QVERIFY(!raw.scalar(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RUNS'")).isValid());
        QVERIFY(!raw.scalar(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'JOURNAL_SCHEMA'"))
                     .isValid());
    } else {
        QCOMPARE(contentOf(where.database), before);
    }
}

// Four processes save 200 runs each while a fifth edits and deletes the newest runs: every
// run saved is there unless deleted, every edit kept unless its run was deleted.
void TestJournal::processesSaveEditAndDeleteTogether()
{
    const Connection where = fixture_->fresh(QStringLiteral("shared.fdb"));
    const QString stop = fixture_->path(QStringLiteral("shared.stop"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each process sets up the embedded engine itself, as the program does.
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    withoutLeakChecker(env);
    auto start = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(JOURNAL_HELPER), args);
        return p;
    };
    std::vector<std::unique_ptr<QProcess>> savers;
    for (int i = 0; i < 4; ++i)
        savers.push_back(
            start({ QStringLiteral("save"), where.database, QStringLiteral("200"), QStringLiteral("P%1").arg(i) }));
    const auto churner = start({ QStringLiteral("churn"), where.database, stop });
    for (const auto& p : savers) {
        QVERIFY(p->waitForFinished(240000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardOutput() + p->readAllStandardError());
    }
    // The stop file lets the churner finish, after at least 20 steps, once every saver is done.
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(churner->waitForFinished(120000));
    const QByteArray log = churner->readAllStandardOutput();
    // What went wrong comes first: the message is cut at a kilobyte, and the log is long.
    QVERIFY2(churner->exitCode() == 0,
        QByteArray::number(churner->exitCode()) + ' ' + churner->readAllStandardError() + log.right(400));

    std::set<std::int64_t> deleted;
    std::map<std::int64_t, QString> edited;
    // Reads the churner's "E <id> <note>" and "D <id>" lines; the note starts after the space that
    // follows the id, for example "E 57 edited 3" gives id 57 and note "edited 3".
    for (const QByteArray& line : log.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "D")
            deleted.insert(parts.value(1).toLongLong());
        else if (parts.value(0) == "E")
            edited[parts.value(1).toLongLong()] = QString::fromUtf8(line.mid(line.indexOf(' ', 2) + 1));
    }
    QVERIFY(!deleted.empty());
    QVERIFY(!edited.empty());

    const auto store = journal::Store::open(where, false);
    const auto all = everyRun(*store);
    // Four savers × 200 runs = 800, minus the runs the churner deleted.
    QCOMPARE(all.size(), 800 - deleted.size());
    std::set<QString> orders;
    for (const StoredRun& r : all) {
        QVERIFY(!deleted.count(r.id));
        orders.insert(r.run.description.order);
        if (edited.count(r.id))
            QVERIFY(r.run.description.note.startsWith(QStringLiteral("edited")));
        // Concurrent saves and edits must not have changed any run's results.
        QVERIFY(identical(r.run.results, runs::compute(r.run.inputs)));
    }
    QCOMPARE(orders.size(), all.size());
    for (const auto& [id, note] : edited)
        if (!deleted.count(id))
            QVERIFY(store->load(id).has_value());
    // The day sums kept by every process's saves and deletions add up to the runs there are.
    compareTrend(*store, {}, journal::Grouping::Day, stored(all));
    compareLosses(*store, {}, stored(all));
}

// A data folder the user may not write: the save says why, and nothing is made.
void TestJournal::readOnlyDataFolder()
{
    if (fixture_->usesServer())
        QSKIP("the server writes its files itself");
    const QString folder = fixture_->path(QStringLiteral("read-only"));
    QVERIFY(QDir().mkpath(folder));
    const QString database = folder + QStringLiteral("/oee/dziennik.fdb");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    withoutLeakChecker(env);
    const QStringList save { QStringLiteral("save"), database, QStringLiteral("1"), QStringLiteral("R") };
    // The superuser may write anywhere, so the folder's permissions alone would not stop the save.
    if (::geteuid() == 0) {
        // The superuser may write anywhere: the save runs as an unprivileged user, with an
        // engine configuration folder of its own.
        const QString cache = fixture_->path(QStringLiteral("nobody-cache"));
        QVERIFY(QDir().mkpath(cache));
        QVERIFY(QFile::setPermissions(cache, QFile::Permissions(0x7777)));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                QStringLiteral("--clear-groups"), QStringLiteral(JOURNAL_HELPER) }
                + save);
    } else {
        // Only the owner may read and enter the folder, and nobody may write to it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(JOURNAL_HELPER), save);
    }
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    // Exit code 3 is the helper's path for a `journal::Error`, whose message, printed to standard
    // output, must name the folder.
    QVERIFY2(child.exitCode() == 3, qPrintable(said + QString::fromUtf8(child.readAllStandardError())));
    QVERIFY2(said.contains(folder), qPrintable(said));
    QVERIFY(!QFile::exists(database));
}

void TestJournal::serverRestartDuringSession()
{
    // Needs both a server and a script that restarts it.
    if (!fixture_->usesServer() || !fixture_->canRestartServer())
        QSKIP("needs a server that can be restarted (OEE_TEST_FB_SERVER, OEE_TEST_FB_RESTART)");
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("restart.fdb")), true);
    RandomRuns random(11);
    store->save(random.next());
    // The same store saves before and after the restart, so it must get past the broken connection
    // on its own.
    const QString restarted = fixture_->restartServer();
    QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
    store->save(random.next());
    QCOMPARE(store->total({}).runs, 2);
    QCOMPARE(store->page({}, {}, std::nullopt, 10).size(), std::size_t(2));
}

void TestJournal::settingsKeepPasswordOnlyWhenAsked()
{
    const journal::Settings defaults = journal::loadSettings();
    QVERIFY(defaults.connection.embedded());
    // The default journal lies under the data folder that the fixture set.
    QCOMPARE(defaults.connection.database, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/oee/dziennik.fdb"));

    journal::Settings server;
    server.connection.host = QStringLiteral("serwer.zaklad");
    server.connection.port = 3051;
    server.connection.database = QStringLiteral("dziennik");
    server.connection.user = QStringLiteral("PLANISTA");
    server.connection.password = QStringLiteral("tajne=hasło;");
    server.passwordKept = true;
    journal::saveSettings(server);
    QCOMPARE(journal::loadSettings(), server);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // The password file must not be open to group or others in any way.
    QCOMPARE(QFile::permissions(journal::passwordPath()) & others, QFile::Permissions());
    // The password is kept apart from the settings file.
    QVERIFY(!contentOf(journal::settingsPath()).contains("tajne"));

    server.passwordKept = false;
    journal::saveSettings(server);
    // Not keeping the password removes its file, and the loaded settings then hold an empty
    // password.
    QVERIFY(!QFile::exists(journal::passwordPath()));
    journal::Settings expected = server;
    expected.connection.password.clear();
    QCOMPARE(journal::loadSettings(), expected);

    journal::saveSettings(defaults);
    QCOMPARE(journal::loadSettings(), defaults);

    // A folder that cannot be made: its parent is a file.
    Connection nowhere;
    // The settings path is a file, so a folder under it cannot be made and the test must throw.
    nowhere.database = journal::settingsPath() + QStringLiteral("/dziennik.fdb");
    QVERIFY_THROWS_EXCEPTION(journal::Error, journal::testConnection(nowhere));
    // The default embedded connection tests without throwing.
    journal::testConnection(defaults.connection);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
