#pragma once

#include "platform/Errors.h"
#include "runs/Run.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The journal of runs: every saved run in a Firebird database, embedded in a file of the
// user's data folder by default, or on a shared server. Widgets never see SQL: they ask
// this store. Every call is one transaction; a failure raises journal::Error with a
// message fit to show the user, and leaves the journal as it was.
namespace journal {

// A platform error, so that one the window does not catch is still shown with its message.
class Error : public platform::Error {
public:
    using platform::Error::Error;
};

// Where the journal lives. An empty host is the embedded engine on `database` (a file).
struct Connection {
    QString host;
    int port = 0; // 0: the server's default port
    QString database; // file path (embedded) or the server's path or alias
    QString user = QStringLiteral("SYSDBA");
    QString password;

    bool embedded() const { return host.isEmpty(); }
    bool operator==(const Connection&) const = default;
};

// Which runs a view, a roll-up or an export takes. Empty or invalid parts take every run.
struct Filter {
    QDate from; // inclusive
    QDate to; // inclusive
    QString line; // exact
    QString shift; // exact
    QString text; // in the order or the note, case-insensitive

    bool operator==(const Filter&) const = default;
};

// The columns the table of runs can be sorted by.
enum class SortColumn {
    Start, // date, then start time, then id
    Shift,
    Line,
    Order,
    Oee,
    Availability,
    Utilisation,
    Quality,
    OrderedMinutes,
    WorkingMinutes,
    Quantity,
    Rejects,
};

struct Sort {
    SortColumn column = SortColumn::Start;
    bool descending = true;
    bool operator==(const Sort&) const = default;
};

struct StoredRun {
    std::int64_t id = 0;
    runs::Run run;
};

// One page of runs in the order asked for; `after` of the next call is the last row's
// position, so a view fetches further pages as it scrolls without counting rows.
struct PagePosition {
    std::int64_t id = 0;
    QVariant key; // the sort column's value of that row
};

enum class Grouping { None, Line, Shift, Day, Week, Month };

// Summed times and counts of a set of runs, and the percentages formed from the sums
// (never a mean of percentages), each with the calculation's own rule and format.
struct RollUp {
    QString group; // the line, shift, day (YYYY-MM-DD), week (YYYY-Www) or month (YYYY-MM); empty for all
    QDate firstDate; // of the group's earliest run
    std::int64_t runs = 0;
    std::int64_t orderedSeconds = 0;
    std::int64_t operatingSeconds = 0;
    std::int64_t availableSeconds = 0;
    std::int64_t workingSeconds = 0; // effective working time
    std::int64_t produced = 0;
    std::int64_t rejects = 0;
    float availabilityPercent = 0; // Σ available ÷ Σ operating
    float utilisationPercent = 0; // Σ working ÷ Σ available
    float qualityPercent = 0; // Σ good ÷ Σ produced
    float oeePercent = 0; // their product
    QString availabilityText;
    QString utilisationText;
    QString qualityText;
    QString oeeText;
};

// One point of the trend: a single run, or the roll-up of a day, week or month (summed
// times, as the table's roll-up row; never a mean of percentages).
struct TrendPoint {
    RollUp figures; // `group` names the period, or is empty for a single run
    std::int64_t runId = 0; // the run's id for a single run; 0 for a period
    QDate firstDate; // the run's date, or the period's first day
    QDate lastDate; // the run's date, or the period's last day (inclusive)
    QTime start; // the run's start; invalid for a period
    QString line; // the run's, or the one line every run of the period shares; empty when several
    QString shift; // likewise
};

// The causes of lost minutes the loss Pareto shows.
enum class LossCause {
    PlannedStoppages,
    Changeover, // the loss share by the run's changeover classification
    UnplannedStoppages,
    Breakdowns,
    UtilisationLoss, // available minus effective working time
    QualityLoss, // the reject recovery time
};

struct Loss {
    LossCause cause = LossCause::PlannedStoppages;
    std::int64_t seconds = 0; // summed over the filtered runs
    std::int64_t runs = 0; // runs with more than zero seconds of this cause
};

class Store {
public:
    // Opens the journal, creating the database (embedded only) and its schema on the first
    // save when `create` is true. A newer journal than this program knows, a damaged or a
    // foreign file is refused with a clear message and never written.
    static std::unique_ptr<Store> open(const Connection& where, bool create);
    virtual ~Store() = default;

    // Stores the run as one transaction and gives its id. Only a run whose results are
    // complete can be stored.
    virtual std::int64_t save(const runs::Run& run) = 0;
    // Several runs as one transaction: all are stored or none is.
    virtual std::vector<std::int64_t> saveAll(const std::vector<runs::Run>& runs) = 0;
    // Runs handed over one at a time by `next` (false when there are no more) as one
    // transaction: all are stored or none is, also when `next` throws. A store that can
    // keeps memory flat however many runs come; this one gathers them for saveAll(). A store
    // may call `next` on a thread of its own (one call at a time, never after it returned
    // false or threw), so that making the runs overlaps storing them.
    virtual std::int64_t saveEach(const std::function<bool(runs::Run&)>& next)
    {
        std::vector<runs::Run> all;
        for (runs::Run run; next(run);)
            all.push_back(run);
        return static_cast<std::int64_t>(saveAll(all).size());
    }

    virtual std::optional<StoredRun> load(std::int64_t id) = 0;
    virtual std::vector<StoredRun> page(
        const Filter& filter, const Sort& sort, const std::optional<PagePosition>& after, int limit)
        = 0;
    virtual PagePosition positionOf(const StoredRun& row, const Sort& sort) const = 0;

    virtual RollUp total(const Filter& filter) = 0;
    virtual std::vector<RollUp> groups(const Filter& filter, Grouping grouping) = 0;

    // The trend of the filtered runs in time order: one point per day, week or month for
    // those groupings, one per run otherwise (the latest `maxRuns` runs when there are more).
    virtual std::vector<TrendPoint> trend(const Filter& filter, Grouping grouping, int maxRuns) = 0;
    // Every cause's lost time in the filtered runs, biggest first (ties in the enum's order).
    virtual std::vector<Loss> losses(const Filter& filter) = 0;

    // Only the description changes; inputs and results of a stored run are never edited.
    virtual void updateDescription(std::int64_t id, const runs::Description& description) = 0;
    // Deletes the runs and gives them back whole, for an undo through restore().
    virtual std::vector<StoredRun> remove(const std::vector<std::int64_t>& ids) = 0;
    virtual void restore(const std::vector<StoredRun>& removed) = 0;

    // Line names already in the journal, sorted; the line of the latest saved run.
    virtual QStringList lines() = 0;
    virtual QString lastLine() = 0;
};

} // namespace journal
