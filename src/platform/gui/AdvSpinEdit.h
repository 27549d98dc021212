#pragma once

#include "platform/NumberFormat.h"
#include "platform/gui/SpinEditBase.h"

namespace platform {

// Decimal spin edit. The text shows the value with a fixed number of decimals in the
// locale's decimal separator; value() is the number the text shows as readDecimalField
// reads it, rounded to those decimals (either separator is read; 0 when the text is not a
// number, so an emptied field reads 0; a number beyond the range of double reads as the
// largest double). setValue() clamps to the range.
// The arrows step by increment(), Page Up/Down by ten increments; stepping, leaving the
// field and Enter apply the range and rewrite the text with the field's decimals, so
// 2,345 typed shows 2,35 afterwards.
class TAdvSpinEdit : public SpinEditBase {
    Q_OBJECT

public:
    explicit TAdvSpinEdit(QWidget* parent = nullptr);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setRange(double minimum, double maximum);

    double increment() const { return increment_; }
    void setIncrement(double step) { increment_ = step; }

    int precision() const { return precision_; }
    void setPrecision(int decimals);

    double value() const;
    void setValue(double value);

    void stepBy(int steps) override;

protected:
    QString widestText() const override;
    void applyRange() override;
    bool acceptsChar(QChar c) const override;

private:
    double clamped(double value) const;
    // The number-format pattern of the field's decimals.
    const NumberPattern& pattern() const;

    // Room for any value of the range with its decimals and some leading zeros; a longer
    // text (a pasted run of digits) is cut, so the field never holds what nobody can read.
    static constexpr int maxTextLength = 24;

    double min_ = 0.1;
    double max_ = 999999.0;
    double increment_ = 0.1;
    int precision_ = 2;
};

} // namespace platform
