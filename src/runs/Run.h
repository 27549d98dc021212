#pragma once

#include "ui/Recalculation.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>

// One production run as the batch mode reads and writes it and the journal keeps it: what
// describes it, every input as the window holds it, and the results as the window shows them.
namespace runs {

// Where and when a run took place, and who kept it.
struct Description {
    QDate date;
    QTime start; // minutes; seconds are not kept
    QString line; // line or machine
    QString shift;
    QString order; // order or product; may be empty
    QString note;
    QDateTime savedAt;
    QString savedBy;

    bool operator==(const Description&) const = default;
};

// The results of one recalculation, in the values and texts the window shows.
struct Results {
    std::int32_t operatingSeconds = 0;
    std::int32_t availableSeconds = 0;
    std::int32_t utilisedSeconds = 0;
    std::int32_t utilisationLossSeconds = 0;
    float operatingPercent = 0; // of the ordered time
    float availabilityPercent = 0;
    float utilisationPercent = 0;
    float qualityPercent = 0;
    float oeePercent = 0;
    QString operatingText;
    QString availabilityText;
    QString utilisationText;
    QString qualityText;
    QString oeeText;
    QString mttr; // empty when the breakdown count gives the division error
    QString mtbf;
    QString reserve;
    QString availabilityLoss;
    QString utilisationLoss;
    QString rejectRecovery;
    QString consistency; // the window's consistency line as plain text, "\n" between its lines
    QString warnings; // the calculation's warnings as plain text, one per line
    QString error; // empty when every result was computed

    bool complete() const { return error.isEmpty(); }
    bool operator==(const Results&) const = default;
};

struct Run {
    Description description;
    recalculation::Inputs inputs;
    Results results;
};

// The window's recalculation of `in`, free of widgets. A breakdown count of 0 computes
// everything the window shows and leaves MTTR and MTBF empty, with the division error's
// message in `error`.
Results compute(const recalculation::Inputs& in);

} // namespace runs
