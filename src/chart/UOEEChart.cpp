/*
 * Draws the OEE cascade on a canvas and builds the matching text for a screen reader. SetValues
 * caps the five percentages, then DrawOEE walks the rows from top to bottom, carrying two things
 * from row to row: the y position and the row length. Each row is a DrawBar (a framed background
 * box with a filled box over it) plus a DrawTag at its right end. Each row is as long as the
 * previous row times that row's percentage. Description and DrawTag both take their text from
 * TagText, whose parsed patterns are built once and shared by every chart.
 */
#include "chart/UOEEChart.h"

#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "platform/Numbers.h"
#include "platform/gui/Canvas.h"

#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

using platform::add32;
using platform::TColor;

namespace {

constexpr TColor orderedTop = 0x00B2B2; // Darker(yellow, 30)
constexpr TColor tagTop = 0x00E5E5; // Darker(yellow, 10)

// Only the upper bound is applied: a negative value is stored as it is, and DrawBar later clamps
// its rounded percentage to 0.
float atMost100(float v)
{
    return v > 100 ? 100 : v;
}

// Length of the row below one of `length` pixels that keeps `percent` of it.
std::int32_t keptLength(std::int32_t length, float percent)
{
    // Divides in extended precision before multiplying, so no integer truncation happens first:
    // 650 pixels at 33.3 % give 6.5 × 33.3 = 216.45, rounded to 216.
    return platform::Round32(static_cast<platform::extended>(length) / 100 * percent);
}

void withTransparentText(platform::TCanvas& cv, std::int32_t x, std::int32_t y, const QString& text)
{
    // Without a transparent background the text would punch a solid box into the gradient it sits
    // on.
    cv.TextBackground = platform::TTextBackground::Transparent;
    cv.TextOut(x, y, text);
    // Restoring Opaque is what lets DrawOEE leave the canvas with an opaque text background.
    cv.TextBackground = platform::TTextBackground::Opaque;
}

} // namespace

TOEEChart TOEEChart::windowLayout(bool useCop)
{
    // Starts from the member defaults and changes only the width, tag naming, OEE label and row
    // sizes.
    TOEEChart chart;
    chart.bar_width = 650;
    chart.full_name = true;
    chart.draw_oee_label = false;
    chart.use_cop = useCop;
    // Two more rows share the picture when the time rows are drawn.
    chart.bar_height = useCop ? 25 : 30;
    chart.bar_o = useCop ? 3 : 5;
    return chart;
}

void TOEEChart::SetValues(float aCop, float aDostepnosc, float aWykorzystanie, float aJakosc, float aOEE)
{
    COP = atMost100(aCop);
    Dostepnosc = atMost100(aDostepnosc);
    Wykorzystanie = atMost100(aWykorzystanie);
    Jakosc = atMost100(aJakosc);
    oee = atMost100(aOEE);
}

void TOEEChart::SetFont(platform::TCanvas& cv, std::int32_t size, TColor color, bool bold)
{
    cv.Font.Name = QStringLiteral("arial");
    cv.Font.Color = color;
    cv.Font.Size = size;
    cv.Font.Bold = bold;
}

void TOEEChart::DrawBox(platform::TCanvas& cv, std::int32_t left, std::int32_t top, std::int32_t right,
    std::int32_t bottom, TColor colFrom, TColor colTo, TColor frameColor, bool framed, TGradientStyle style)
{
    // A box with any edge at coordinate 0, or with its left edge past its right or its top below
    // its bottom, is skipped entirely. A box of zero width or height passes this check.
    if (left == 0 || top == 0 || right == 0 || bottom == 0 || left > right || top > bottom)
        return;
    const platform::TRect r { left, top, right, bottom };
    try {
        TmyGraph::Gradient(cv, r, colFrom, colTo, style);
    } catch (const platform::Error&) {
        // A bar of zero height has no gradient; its frame is still drawn.
    }
    if (framed) {
        // The frame takes the brush colour. The brush is reset to white afterwards, which is the
        // state DrawOEE promises to leave.
        cv.Brush.Color = frameColor;
        cv.FrameRect(r);
        cv.Brush.Color = platform::clWhite;
    }
}

void TOEEChart::DrawBar(std::int32_t percent, platform::TCanvas& cv, std::int32_t x, std::int32_t y,
    std::int32_t height, std::int32_t length, TColor fillColor, TColor backColor)
{
    // Clamping keeps negative values (SetValues does not floor them) from producing a bar that
    // runs backwards.
    percent = std::clamp(percent, 0, 100);
    const std::int32_t bottom = add32(y, height);
    // The full-length background comes first so the filled part, drawn next from the same left
    // edge, covers it.
    DrawBox(cv, x, y, add32(x, length), bottom, TmyGraph::Darker(backColor, 30), backColor, platform::clBlack, true,
        TGradientStyle::gsHorizontal1);
    if (percent != 0) {
        // For example, a 520-pixel row at 75 % fills 520 × 75 / 100 = 390 pixels.
        const std::int32_t filled = platform::Round32(platform::mul32(length, percent) / platform::extended { 100 });
        DrawBox(cv, x, y, add32(x, filled), bottom, TmyGraph::Darker(fillColor, 30), fillColor, platform::clBlack, true,
            TGradientStyle::gsHorizontal1);
    }
}

QString TOEEChart::TagText(Row row, bool full) const
{
    struct TagPattern {
        const char16_t* full;
        const char16_t* brief;
    };
    // Both tables are indexed by Row.
    static constexpr TagPattern patterns[] = {
        { u"Czas Zamówiony: 100%", u"Z:100%" },
        { u"Czas Operacyjny: #0.00%", u"O:#0.0%" },
        { u"DOSTĘPNOŚĆ: #0.00%", u"D:#0.0%" },
        { u"WYKORZYSTANIE: #0.00%", u"W:#0.0%" },
        { u"JAKOŚĆ: #0.00%", u"J:#0.0%" },
    };
    // Parsed once: the chart writes its tags at every recalculation.
    static const auto parsed = [] {
        std::vector<std::pair<platform::NumberPattern, platform::NumberPattern>> all;
        for (const TagPattern& p : patterns)
            all.emplace_back(platform::NumberPattern(QString::fromUtf16(p.full)),
                platform::NumberPattern(QString::fromUtf16(p.brief)));
        return all;
    }();
    // Indexed by Row like the patterns. The Ordered slot is never formatted, because that tag is
    // fixed text.
    const float values[] = { 0, COP, Dostepnosc, Wykorzystanie, Jakosc };
    const auto kind = static_cast<std::size_t>(row);
    const platform::NumberPattern& pattern = full ? parsed[kind].first : parsed[kind].second;
    return row == Row::Ordered ? pattern.text() : platform::FormatFloat(pattern, values[kind]);
}

QString TOEEChart::Description() const
{
    QStringList rows;
    for (const Row row : { Row::Ordered, Row::Operating, Row::Availability, Row::Utilisation, Row::Quality }) {
        // Without use_cop the first two rows are left out, the same rows DrawOEE leaves out.
        if (use_cop || (row != Row::Ordered && row != Row::Operating))
            rows << TagText(row, true);
    }
    return rows.join(u'\n');
}

void TOEEChart::DrawTag(platform::TCanvas& cv, std::int32_t x, std::int32_t y, std::int32_t height, Row row) const
{
    SetFont(cv, 9, platform::clBlack, false);
    const QString text = TagText(row, full_name);
    // Width of the tag box: 160 pixels for long texts and 65 for brief ones.
    const std::int32_t w = full_name ? 160 : 65;

    cv.Pen.Color = platform::clBlack;
    const std::int32_t mid = add32(y, height / 2);
    cv.MoveTo(x, mid);
    // The box painted next starts at x + 5 and is at least 65 wide. It covers the rest of this
    // 50-pixel line, leaving a 5-pixel stub that joins the bar to its tag.
    cv.LineTo(add32(x, 50), mid);

    TmyGraph::GradientXY(
        cv, add32(x, 5), y, add32(x, w), add32(y, height), tagTop, platform::clYellow, TGradientStyle::gsHorizontal1);

    // Centres the text vertically: a 30-pixel row with 15-pixel text puts it 7 pixels down.
    withTransparentText(cv, add32(x, 9), add32(y, platform::sub32(height, cv.TextHeight(text)) / 2), text);
}

void TOEEChart::DrawOEE(platform::TCanvas& cv, std::int32_t aX, std::int32_t aY) const
{
    std::int32_t y = aY;
    std::int32_t l1 = bar_width;
    if (use_cop) {
        // The ordered-time bar is always full width and bar_cz_height tall, but its tag uses
        // cop_bar_height.
        DrawBox(cv, aX, y, add32(aX, bar_width), add32(aY, bar_cz_height), orderedTop, platform::clYellow,
            platform::clBlack, true, TGradientStyle::gsHorizontal1);
        DrawTag(cv, add32(aX, bar_width), y, cop_bar_height, Row::Ordered);
        SetFont(cv, 8, platform::clBlack, false);
        withTransparentText(cv, add32(aX, 4), add32(y, 2), z_label);
        y = add32(y, add32(bar_cz_height, bar_o));

        DrawBar(platform::Round32(COP), cv, aX, y, bar_height, bar_width, platform::clLime, platform::clSilver);
        DrawTag(cv, add32(aX, bar_width), y, bar_height, Row::Operating);
        y = add32(y, add32(bar_height, bar_o));
        // The rows below keep only the operating share: a 650-pixel chart at COP 80 leaves 520.
        l1 = keptLength(bar_width, COP);
    } else {
        // Without the time rows the availability row starts at the full width.
        l1 = keptLength(bar_width, 100);
    }
    l1 = std::min(l1, bar_width);

    DrawBar(platform::Round32(Dostepnosc), cv, aX, y, bar_height, l1, platform::clLime, platform::clRed);
    DrawTag(cv, add32(aX, l1), y, bar_height, Row::Availability);
    y = add32(y, add32(bar_height, bar_o));

    // Each row shrinks by the percentage of the row above: 520 at availability 90 gives 468, and
    // 468 at utilisation 50 gives 234 for quality.
    const std::int32_t l2 = keptLength(l1, Dostepnosc);
    DrawBar(platform::Round32(Wykorzystanie), cv, aX, y, bar_height, l2, platform::clLime, platform::clRed);
    DrawTag(cv, add32(aX, l2), y, bar_height, Row::Utilisation);
    y = add32(y, add32(bar_height, bar_o));

    const std::int32_t l3 = keptLength(l2, Wykorzystanie);
    DrawBar(platform::Round32(Jakosc), cv, aX, y, bar_height, l3, platform::clLime, platform::clRed);
    DrawTag(cv, add32(aX, l3), y, bar_height, Row::Quality);

    // The label goes one row height below the top of the quality row, so just under it.
    // windowLayout turns the label off.
    if (draw_oee_label) {
        static const platform::NumberPattern oeePattern(QStringLiteral("#0.00%"));
        SetFont(cv, oee_font_size, oee_font_color, true);
        cv.TextOut(add32(aX, oee_left), add32(y, bar_height),
            QStringLiteral("OEE: ") + platform::FormatFloat(oeePattern, oee));
    }
}
