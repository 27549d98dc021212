/*
 * Keeps runs in an ordered map under ids handed out from nextId and answers each query by scanning
 * that map. matching() applies the filter, key() gives a run's sort value for a column, and
 * rollUp() sums durations and counts, deriving the percentages from those sums rather than
 * averaging each run's percentages. page(), total(), trend(), losses() and groups() all start from
 * matching(), so the filter behaves the same everywhere. Each public call except saveAll() and
 * positionOf() runs check() first, so setting failing makes it throw before the map is touched;
 * saveAll() throws through save(). Tests read runs and pageCalls directly to see what was stored
 * and how often pages were fetched.
 */
#pragma once

#include "journal/Store.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

// A journal in memory with the store's contract (filter, keyset pages, roll-ups from sums,
// undoable removal), so the windows can be tried fast and without a database. `failing`
// makes every call raise the store's error, as a journal whose server went away does.
class FakeStore : public journal::Store {
public:
    // Ordered by id, so lines(), lastLine() and matching() see runs in the order ids were handed
    // out; restore() puts removed runs back under their old ids.
    std::map<std::int64_t, runs::Run> runs;
    // Only incremented and never lowered by removal, so a run saved after a removal gets a fresh
    // id.
    std::int64_t nextId = 1;
    // Counts only page() calls that got past check(), so a test can tell how many fetches the
    // window made.
    int pageCalls = 0;
    bool failing = false;

    std::int64_t save(const runs::Run& run) override
    {
        check();
        // An incomplete run is refused before anything is written, leaving the map and nextId
        // unchanged.
        if (!run.results.complete())
            throw journal::Error(QStringLiteral("incomplete"));
        runs[nextId] = run;
        return nextId++;
    }
    std::vector<std::int64_t> saveAll(const std::vector<runs::Run>& all) override
    {
        // Saves one run at a time; if a later run is refused or the store fails, the earlier runs
        // stay stored and the exception reaches the caller.
        std::vector<std::int64_t> ids;
        for (const runs::Run& r : all)
            ids.push_back(save(r));
        return ids;
    }
    std::optional<journal::StoredRun> load(std::int64_t id) override
    {
        check();
        const auto it = runs.find(id);
        // An unknown id gives an empty optional rather than an error.
        if (it == runs.end())
            return std::nullopt;
        return journal::StoredRun { it->first, it->second };
    }
    std::vector<journal::StoredRun> page(const journal::Filter& filter, const journal::Sort& sort,
        const std::optional<journal::PagePosition>& after, int limit) override
    {
        check();
        ++pageCalls;
        // The whole filtered set is sorted again on every call, and the next page is found by
        // position in that fresh order; only after->id is used, not its stored sort value.
        std::vector<journal::StoredRun> all = matching(filter);
        std::stable_sort(all.begin(), all.end(), [&](const journal::StoredRun& a, const journal::StoredRun& b) {
            const QVariant ka = key(a, sort.column), kb = key(b, sort.column);
            // QVariant::compare gives a partial ordering; anything other than Less or Greater,
            // including values that cannot be compared such as an invalid QVariant, counts as a
            // tie.
            const int c = QVariant::compare(ka, kb) == QPartialOrdering::Less ? -1
                : QVariant::compare(ka, kb) == QPartialOrdering::Greater      ? 1
                                                                              : 0;
            if (c != 0)
                return sort.descending ? c > 0 : c < 0;
            // Ties fall back to id in the same direction, which makes the order total so page
            // boundaries between equal keys stay put; for example, OEE equal for ids 3 and 7,
            // descending, gives 7 then 3.
            return sort.descending ? a.id > b.id : a.id < b.id;
        });
        auto from = all.begin();
        if (after)
            from = std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.id == after->id; }) + 1;
        std::vector<journal::StoredRun> out;
        // Stops at limit rows or at the end; a limit of zero or less gives an empty page.
        for (auto it = from; it < all.end() && static_cast<int>(out.size()) < limit; ++it)
            out.push_back(*it);
        return out;
    }
    journal::PagePosition positionOf(const journal::StoredRun& row, const journal::Sort& sort) const override
    {
        // Pairs the row's id with its value in the sort column; it is not guarded by check(), so
        // it answers even while failing is set.
        return { row.id, key(row, sort.column) };
    }
    journal::RollUp total(const journal::Filter& filter) override
    {
        check();
        // An empty group name: the total is a single roll-up of every matching run.
        return rollUp(matching(filter), {});
    }
    std::vector<journal::TrendPoint> trend(
        const journal::Filter& filter, journal::Grouping grouping, int maxRuns) override
    {
        check();
        std::vector<journal::StoredRun> rows = matching(filter);
        std::stable_sort(rows.begin(), rows.end(), [](const journal::StoredRun& a, const journal::StoredRun& b) {
            const auto& x = a.run.description;
            const auto& y = b.run.description;
            // Oldest first by date, then start time, then id, whatever order the ids were handed
            // out in.
            return std::tie(x.date, x.start, a.id) < std::tie(y.date, y.start, b.id);
        });
        std::vector<journal::TrendPoint> out;
        using journal::Grouping;
        // Any grouping other than Day, Week or Month (None, Line, Shift) gives one point per run
        // and keeps only the last maxRuns; for example, 12 matching runs with maxRuns 10 skip the
        // two earliest.
        if (grouping != Grouping::Day && grouping != Grouping::Week && grouping != Grouping::Month) {
            const std::size_t skip = rows.size() > static_cast<std::size_t>(maxRuns) ? rows.size() - maxRuns : 0;
            for (std::size_t i = skip; i < rows.size(); ++i) {
                const runs::Description& d = rows[i].run.description;
                // A per-run point has the run's date as both its first and last date, and its
                // roll-up has an empty group name.
                out.push_back({ rollUp({ rows[i] }, {}), rows[i].id, d.date, d.date, d.start, d.line, d.shift });
            }
            return out;
        }
        // The group names (yyyy-MM-dd, yyyy-Www with a two-digit week, yyyy-MM) sort as text in
        // time order, so iterating the map yields points chronologically.
        std::map<QString, std::vector<journal::StoredRun>> by;
        for (const journal::StoredRun& r : rows)
            by[groupName(r.run.description, grouping)].push_back(r);
        for (const auto& [name, members] : by) {
            journal::TrendPoint p;
            p.figures = rollUp(members, name);
            // The bounds come from the first member, which is the earliest because rows were
            // sorted by date first.
            const QDate d = members.front().run.description.date;
            p.firstDate = grouping == Grouping::Day ? d
                : grouping == Grouping::Week        ? d.addDays(1 - d.dayOfWeek())
                                                    : QDate(d.year(), d.month(), 1);
            p.lastDate = grouping == Grouping::Day ? d
                : grouping == Grouping::Week       ? p.firstDate.addDays(6)
                                                   : p.firstDate.addMonths(1).addDays(-1);
            p.line = members.front().run.description.line;
            p.shift = members.front().run.description.shift;
            // Line and shift are kept only when every member shares them; otherwise they become
            // empty strings.
            for (const journal::StoredRun& r : members) {
                if (r.run.description.line != p.line)
                    p.line.clear();
                if (r.run.description.shift != p.shift)
                    p.shift.clear();
            }
            out.push_back(p);
        }
        return out;
    }
    // Each cause's seconds from the run's inputs: the stoppage minutes as typed, the
    // utilisation loss as computed, the rejects' recovery at the run's cycle.
    std::vector<journal::Loss> losses(const journal::Filter& filter) override
    {
        check();
        using journal::LossCause;
        // Keyed on the cause, so there is one entry per cause, in enum order until the final sort.
        std::map<LossCause, journal::Loss> by;
        for (const journal::StoredRun& s : matching(filter)) {
            const recalculation::Inputs& in = s.run.inputs;
            // Minutes are widened to 64 bits before being multiplied by 60, so large totals cannot
            // overflow a 32-bit int.
            const std::pair<LossCause, std::int64_t> parts[] = {
                { LossCause::PlannedStoppages, std::int64_t { in.plannedMinutes } * 60 },
                { LossCause::Changeover, std::int64_t { in.changeoverMinutes } * 60 },
                { LossCause::UnplannedStoppages, std::int64_t { in.unplannedMinutes } * 60 },
                { LossCause::Breakdowns, std::int64_t { in.breakdownMinutes } * 60 },
                { LossCause::UtilisationLoss, s.run.results.utilisationLossSeconds },
                { LossCause::QualityLoss,
                    in.piecesPerCycle > 0 ? std::llround(in.rejects * in.cycleSeconds / in.piecesPerCycle) : 0 },
            };
            for (const auto& [cause, seconds] : parts) {
                // by[cause] creates the entry even for zero seconds, so every cause is listed once
                // at least one run matches; runs counts only the runs where that cause cost time.
                journal::Loss& l = by[cause];
                l.cause = cause;
                if (seconds > 0) {
                    l.seconds += seconds;
                    ++l.runs;
                }
            }
        }
        std::vector<journal::Loss> out;
        for (const auto& [cause, loss] : by)
            out.push_back(loss);
        // Largest loss first; the stable sort keeps enum order among equal totals, such as several
        // causes at 0 s.
        std::stable_sort(out.begin(), out.end(),
            [](const journal::Loss& a, const journal::Loss& b) { return a.seconds > b.seconds; });
        return out;
    }
    std::vector<journal::RollUp> groups(const journal::Filter& filter, journal::Grouping grouping) override
    {
        check();
        // Unlike trend(), every grouping is grouped here; None gives the empty name to all runs,
        // so it yields a single group covering them all.
        std::map<QString, std::vector<journal::StoredRun>> by;
        for (const journal::StoredRun& r : matching(filter))
            by[groupName(r.run.description, grouping)].push_back(r);
        std::vector<journal::RollUp> out;
        for (const auto& [name, rows] : by)
            out.push_back(rollUp(rows, name));
        return out;
    }
    void updateDescription(std::int64_t id, const runs::Description& description) override
    {
        check();
        // at() throws std::out_of_range for an unknown id, not journal::Error.
        runs.at(id).description = description;
    }
    std::vector<journal::StoredRun> remove(const std::vector<std::int64_t>& ids) override
    {
        check();
        std::vector<journal::StoredRun> out;
        // Each run is returned with its id so restore() can put it back unchanged; an unknown or
        // repeated id makes at() throw after the earlier ids are already erased.
        for (std::int64_t id : ids) {
            out.push_back({ id, runs.at(id) });
            runs.erase(id);
        }
        return out;
    }
    void restore(const std::vector<journal::StoredRun>& removed) override
    {
        check();
        // Writes back under the original ids, replacing whatever is stored there now; nextId is
        // untouched, so later saves still get new ids.
        for (const journal::StoredRun& r : removed)
            runs[r.id] = r.run;
    }
    QStringList lines() override
    {
        check();
        // The set drops duplicates and sorts by QString comparison; the filter plays no part in
        // this list.
        std::set<QString> names;
        for (const auto& [id, r] : runs)
            names.insert(r.description.line);
        return QStringList(names.begin(), names.end());
    }
    QString lastLine() override
    {
        check();
        // The run with the highest id still present, or an empty string when the map is empty.
        return runs.empty() ? QString() : runs.rbegin()->second.description.line;
    }

private:
    // Day gives yyyy-MM-dd and Month gives yyyy-MM; Week uses the ISO week and the year that week
    // belongs to, so the last days of December can fall into week 01 of the next year, and week 9
    // is padded to 09.
    static QString groupName(const runs::Description& d, journal::Grouping grouping)
    {
        switch (grouping) {
        case journal::Grouping::Line:
            return d.line;
        case journal::Grouping::Shift:
            return d.shift;
        case journal::Grouping::Day:
            return d.date.toString(Qt::ISODate);
        case journal::Grouping::Week: {
            int year = 0;
            const int week = d.date.weekNumber(&year);
            return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QChar(u'0'));
        }
        case journal::Grouping::Month:
            return d.date.toString(QStringLiteral("yyyy-MM"));
        case journal::Grouping::None:
            break;
        }
        return {};
    }
    void check() const
    {
        if (failing)
            throw journal::Error(QStringLiteral("serwer nie odpowiada"));
    }
    std::vector<journal::StoredRun> matching(const journal::Filter& f) const
    {
        std::vector<journal::StoredRun> out;
        for (const auto& [id, r] : runs) {
            const runs::Description& d = r.description;
            // Date bounds are inclusive and apply only when set; line and shift must match
            // exactly; text must appear, in any case, within either the order or the note, so the
            // text "abc" keeps a run whose note is "ABCD".
            if ((f.from.isValid() && d.date < f.from) || (f.to.isValid() && d.date > f.to)
                || (!f.line.isEmpty() && d.line != f.line) || (!f.shift.isEmpty() && d.shift != f.shift)
                || (!f.text.isEmpty() && !d.order.contains(f.text, Qt::CaseInsensitive)
                    && !d.note.contains(f.text, Qt::CaseInsensitive)))
                continue;
            out.push_back({ id, r });
        }
        return out;
    }
    // Start joins date and time so runs on the same day order by start; the other columns return
    // raw text or numbers for QVariant::compare, and an unlisted column gives an invalid QVariant,
    // which page() treats as a tie.
    static QVariant key(const journal::StoredRun& s, journal::SortColumn c)
    {
        using journal::SortColumn;
        const runs::Run& r = s.run;
        switch (c) {
        case SortColumn::Start:
            return QDateTime(r.description.date, r.description.start);
        case SortColumn::Shift:
            return r.description.shift;
        case SortColumn::Line:
            return r.description.line;
        case SortColumn::Order:
            return r.description.order;
        case SortColumn::Oee:
            return r.results.oeePercent;
        case SortColumn::Availability:
            return r.results.availabilityPercent;
        case SortColumn::Utilisation:
            return r.results.utilisationPercent;
        case SortColumn::Quality:
            return r.results.qualityPercent;
        case SortColumn::OrderedMinutes:
            return r.inputs.orderedMinutes;
        case SortColumn::WorkingMinutes:
            return r.inputs.workingMinutes;
        case SortColumn::Quantity:
            return r.inputs.quantity;
        case SortColumn::Rejects:
            return r.inputs.rejects;
        }
        return {};
    }
    static journal::RollUp rollUp(const std::vector<journal::StoredRun>& rows, const QString& name)
    {
        journal::RollUp u;
        u.group = name;
        for (const journal::StoredRun& s : rows) {
            const runs::Run& r = s.run;
            if (!u.firstDate.isValid() || r.description.date < u.firstDate)
                u.firstDate = r.description.date;
            ++u.runs;
            u.orderedSeconds += std::int64_t { r.inputs.orderedMinutes } * 60;
            u.operatingSeconds += r.results.operatingSeconds;
            u.availableSeconds += r.results.availableSeconds;
            u.workingSeconds += std::int64_t { r.inputs.workingMinutes } * 60;
            u.produced += r.inputs.quantity;
            u.rejects += r.inputs.rejects;
        }
        // Gives a as a percentage of b, or 0 when b is zero, so an empty group shows 0% everywhere
        // instead of a division by zero.
        const auto part = [](double a, double b) { return b == 0 ? 0.0f : static_cast<float>(100 * a / b); };
        u.availabilityPercent = part(static_cast<double>(u.availableSeconds), static_cast<double>(u.operatingSeconds));
        u.utilisationPercent = part(static_cast<double>(u.workingSeconds), static_cast<double>(u.availableSeconds));
        u.qualityPercent = part(static_cast<double>(u.produced - u.rejects), static_cast<double>(u.produced));
        // OEE multiplies the three percentages and divides by 10000 to remain a percentage; 90%,
        // 80% and 95% give 90×80×95/10000 = 68.4%.
        u.oeePercent = u.availabilityPercent * u.utilisationPercent * u.qualityPercent / 10000;
        // Uses the default QLocale with two decimals, so the decimal separator depends on the
        // locale the tests run in.
        const auto text = [](float p) { return QLocale().toString(p, 'f', 2) + u'%'; };
        u.availabilityText = text(u.availabilityPercent);
        u.utilisationText = text(u.utilisationPercent);
        u.qualityText = text(u.qualityPercent);
        u.oeeText = text(u.oeePercent);
        return u;
    }
};
