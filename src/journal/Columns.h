#pragma once

#include "runs/Run.h"

#include <QString>
#include <QVariant>
#include <span>

// The one layout of a stored run: each column of the RUNS table with its SQL type, how a run
// gives its value and how a read value goes back into a run. Creating the table, inserting,
// selecting and reading rows all walk this table.
namespace journal::columns {

struct Column {
    const char* name;
    const char* type; // SQL type and constraints
    QVariant (*value)(const runs::Run& run);
    void (*read)(runs::Run& run, const QVariant& value);
};

// Every column but ID, in table order.
std::span<const Column> all();

// "A, B, C" of all().
QString names();

// Whether the roll-ups read the column (the older journals' RUN_FIGURES held these).
bool isFigure(const Column& c);

// The schema step that added the column to RUNS: 1 for the first columns.
int stepOf(const Column& c);

// The run's key of the default order: the day and start minute as one number.
qint64 startKey(const runs::Description& d);
// The first key of `day`.
qint64 startKeyOfDay(const QDate& day);

} // namespace journal::columns
