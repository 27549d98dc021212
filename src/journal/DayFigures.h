#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

// DAY_FIGURES: the sums of the runs of each day, line and shift, kept by triggers on RUNS,
// so that the trend and the losses of a whole journal sum a few rows a day, not every run.
namespace journal::dayFigures {

// One summed figure: its column and the value one run adds, an SQL expression over the
// run's row with "%1" where its columns take their prefix ("NEW.", "OLD." or none).
struct Figure {
    const char* name;
    const char* ofRun;
};

// Every summed figure, in table order. The seconds lost to quality, up to 63 bits a run,
// are kept as their high and low 32 bits (LOST_QUALITY_HIGH, LOST_QUALITY_LOW), so that the
// sums of two billion runs still fit in a BIGINT.
std::span<const Figure> all();

// "SUM(A), SUM(B)" of the named figures: of the columns of DAY_FIGURES, or of the runs'
// values when `ofRuns` (for a filter the sums cannot take, a search in the texts).
QString sums(const QStringList& names, bool ofRuns);

// The seconds of summed high and low 32-bit halves, saturated at the 64-bit range.
std::int64_t joined(std::int64_t high, std::int64_t low);

// The statements of the schema steps that add the table and its triggers.
QString createTable();
QStringList triggers();
QString fillFromRuns();
// The insert trigger again, now passing over the runs of a transaction that has asked for
// its sums to be made once at its end (a bulk load: one update of a day's row per run
// would cost more than the insert of the run).
QString insertTriggerThatCanWait();

// Asks the transaction's later inserts to leave DAY_FIGURES alone.
QString sumsLater();
// Makes the rows of one day (?) again from the runs the transaction sees: the runs there
// were when it started and its own. Rows already right are not touched.
QString sumsOfDay();

} // namespace journal::dayFigures
