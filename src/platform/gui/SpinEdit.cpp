/*
 * Keeps the value only as the field's text: value() parses it back, and setValue(), stepBy() and
 * applyRange() pass a number through checkValue() before writing it, so typing alone never clamps.
 */
#include "platform/gui/SpinEdit.h"

#include "platform/NumberText.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

TSpinEdit::TSpinEdit(QWidget* parent)
    : SpinEditBase(parent)
{
    setText(QStringLiteral("0"));
}

void TSpinEdit::setRange(std::int32_t minimum, std::int32_t maximum)
{
    min_ = minimum;
    max_ = maximum;
}

std::int32_t TSpinEdit::value() const
{
    return readWholeNumber(text()).value_or(min_);
}

std::int32_t TSpinEdit::checkValue(std::int64_t value) const
{
    if (min_ == max_)
        return saturate32(value);
    // std::max stops a minimum above the maximum from inverting the clamp: with minimum 10 and
    // maximum 5, 7 becomes 10.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, min_, std::max(min_, max_)));
}

void TSpinEdit::setValue(std::int64_t value)
{
    setText(QString::number(checkValue(value)));
}

void TSpinEdit::stepBy(int steps)
{
    // Widened to 64 bits so that value plus steps times increment cannot overflow before
    // checkValue() limits it.
    setValue(std::int64_t { value() } + std::int64_t { steps } * increment_);
}

void TSpinEdit::applyRange()
{
    const std::int32_t v = value();
    if (checkValue(v) != v)
        setValue(v);
}

bool TSpinEdit::acceptsChar(QChar c) const
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+';
}

QString TSpinEdit::widestText() const
{
    return QString::number(
        std::max({ std::abs(std::int64_t { min_ }), std::abs(std::int64_t { max_ }), std::int64_t { 9999 } }));
}

} // namespace platform
