/*
 * Forms a roll-up's four percentages from its summed times and counts, then their display texts in
 * the user's current number settings, and gives the Polish label of each grouping.
 */
#include "journal/RollUps.h"

#include "platform/NumberFormat.h"
#include "platform/Numbers.h"
#include "util/Tmysystem.h"

namespace journal {

void formPercentages(RollUp& r)
{
    using platform::extended;
    using platform::single;
    const auto settings = platform::FormatSettings::current();

    // Availability is 100 less the lost share of the operating time; utilisation the share
    // of the available time worked; quality 100 less the rejected share, 0 with more rejects
    // than pieces; OEE their product.
    const std::int64_t availabilityLosses = r.operatingSeconds - r.availableSeconds;
    r.availabilityPercent = single(100 - extended { Tmysystem::procent(r.operatingSeconds, availabilityLosses) });
    r.utilisationPercent = Tmysystem::procent(r.availableSeconds, r.workingSeconds);
    r.qualityPercent
        = r.produced >= r.rejects ? single(100 - extended { Tmysystem::procent(r.produced, r.rejects) }) : 0.0f;
    // The product is worked out in extended precision and narrowed once, so single-float rounding
    // is not multiplied; 80, 90 and 95 give 68.4.
    r.oeePercent = single(extended { r.utilisationPercent } / 100 * (extended { r.availabilityPercent } / 100)
        * (extended { r.qualityPercent } / 100) * 100);

    // All four texts use the settings read once at the top, so they follow one locale.
    r.availabilityText = platform::FormatFloat(QStringLiteral("#00.00%"), r.availabilityPercent, settings);
    r.utilisationText = platform::FormatFloat(QStringLiteral("#00.00%"), r.utilisationPercent, settings);
    r.qualityText = platform::FormatFloat(QStringLiteral("0.00%"), r.qualityPercent, settings);
    r.oeeText = platform::FormatFloat(QStringLiteral("##0.00%"), r.oeePercent, settings);
}

QString groupingName(Grouping grouping)
{
    switch (grouping) {
    case Grouping::None:
        return QStringLiteral("Bez grupowania");
    case Grouping::Line:
        return QStringLiteral("Linia");
    case Grouping::Shift:
        return QStringLiteral("Zmiana");
    case Grouping::Day:
        return QStringLiteral("Dzień");
    case Grouping::Week:
        return QStringLiteral("Tydzień");
    case Grouping::Month:
        return QStringLiteral("Miesiąc");
    }
    // Reached only for a value outside the enum's named cases, which gets an empty name.
    return {};
}

} // namespace journal
