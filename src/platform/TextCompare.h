#pragma once

#include <QCollatorSortKey>
#include <QString>

// Comparison of texts by the rules of the user's locale (the default QLocale): the order
// of its alphabet, Polish letters after their base letters under Polish settings.
// Results are negative, zero or positive.
namespace platform {

// Letters compared without regard to case: "a" and "A" are equal, "a" and "ą" are not.
int AnsiCompareText(const QString& a, const QString& b);
// A key of `s` for AnsiCompareText's order: two keys compare in one pass over their
// bytes, which pays off when each text takes part in many comparisons. The keys follow
// the collator's own order only where the collator says so (not for the C locale, whose
// keys keep the case), so a caller checks its result against AnsiCompareText.
QCollatorSortKey AnsiTextSortKey(const QString& s);
// Letters compared with their case.
int AnsiCompareStr(const QString& a, const QString& b);

} // namespace platform
