/*
 * Keeps a decimal spin edit's value only in its text. setValue clamps a number to the range and
 * writes it with the field's decimals, and value() reads the text back. stepBy and applyRange both
 * go through that round trip. Changing the range or the precision leaves the current text as it is
 * until the next setValue.
 */
#include "platform/gui/AdvSpinEdit.h"

#include "platform/NumberFormat.h"
#include "platform/NumberText.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace platform {

TAdvSpinEdit::TAdvSpinEdit(QWidget* parent)
    : SpinEditBase(parent)
{
    lineEdit()->setMaxLength(maxTextLength);
    // With the default range and precision, the new field shows the minimum, 0.1, as "0.10".
    setValue(min_);
}

void TAdvSpinEdit::setRange(double minimum, double maximum)
{
    // Bounds given in either order are swapped, so setRange(5, 1) keeps 1 to 5.
    min_ = std::min(minimum, maximum);
    max_ = std::max(minimum, maximum);
}

void TAdvSpinEdit::setPrecision(int decimals)
{
    // Asking for 12 decimals gives 9, and asking for -1 gives 0.
    precision_ = std::clamp(decimals, 0, 9);
}

double TAdvSpinEdit::clamped(double value) const
{
    // std::clamp gives no ordered result for NaN, so it is mapped to the minimum first.
    if (std::isnan(value))
        return min_;
    return std::clamp(value, min_, max_);
}

const NumberPattern& TAdvSpinEdit::pattern() const
{
    return fixedDecimalsPattern(precision_);
}

double TAdvSpinEdit::value() const
{
    const std::optional<double> v = readDecimalField(text(), precision_, FormatSettings::current().decimalSeparator);
    // Text that is not a number, or reads as infinite or NaN, gives 0.
    return v && std::isfinite(*v) ? *v : 0.0;
}

void TAdvSpinEdit::setValue(double value)
{
    setText(FormatFloat(pattern(), clamped(value)));
}

void TAdvSpinEdit::stepBy(int steps)
{
    // With the defaults, 1.00 stepped by 3 becomes 1.3 and shows "1.30"; a step past a bound stops
    // at that bound.
    setValue(value() + steps * increment_);
}

// What was typed is shown as the field keeps it: in range, with its decimals.
void TAdvSpinEdit::applyRange()
{
    setValue(value());
}

bool TAdvSpinEdit::acceptsChar(QChar c) const
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u','
        || c == FormatSettings::current().decimalSeparator;
}

QString TAdvSpinEdit::widestText() const
{
    return QStringLiteral("999999.00");
}

} // namespace platform
