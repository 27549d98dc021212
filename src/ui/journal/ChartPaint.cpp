/*
 * Painting helpers that the journal's charts call on a platform canvas: a clamped plot rectangle,
 * a white clear, a zone colour lightened towards white, and centred text in several lines.
 * prepareText sets the font that centredText then measures with, so it should run first.
 */
#include "ui/journal/ChartPaint.h"

#include <QStringList>
#include <algorithm>

namespace journalui {

platform::TRect plotArea(QSize size, int left, int top, int right, int bottom)
{
    // The right and bottom edges never fall below left + 1 and top + 1. For example, a 60 by 60
    // picture with 40-pixel left and right margins gives right = max(41, 20) = 41, a plot one
    // pixel wide.
    return { left, top, std::max(left + 1, size.width() - right), std::max(top + 1, size.height() - bottom) };
}

void clearPicture(platform::TCanvas& c, QSize size)
{
    c.Brush.Style = platform::TBrushStyle::bsSolid;
    c.Brush.Color = platform::clWhite;
    c.FillRect({ 0, 0, size.width(), size.height() });
}

platform::TColor tint(const QColor& zone)
{
    // Each channel keeps 30% of its distance from white. A channel of 0 becomes 255 - 255 * 30 /
    // 100 = 179, and 255 stays 255.
    const auto mix = [](int c) { return static_cast<std::uint8_t>(255 - (255 - c) * 30 / 100); };
    return platform::RGB(mix(zone.red()), mix(zone.green()), mix(zone.blue()));
}

void prepareText(platform::TCanvas& c)
{
    c.TextBackground = platform::TTextBackground::Transparent;
    c.Font.Name = QStringLiteral("Arial");
    c.Font.Size = 8;
    c.Font.Bold = false;
    c.Font.Color = platform::RGB(0x20, 0x22, 0x26);
}

void centredText(platform::TCanvas& c, const platform::TRect& area, const QString& text)
{
    const QStringList lines = text.split(u'\n');
    const std::int32_t lineHeight = c.TextHeight(QStringLiteral("Ag"));
    // The block of lines is centred as a whole, with every line given the height of "Ag" so that
    // ascenders and descenders fit.
    std::int32_t y = area.Top + static_cast<std::int32_t>((area.Height() - lineHeight * lines.size()) / 2);
    for (const QString& line : lines) {
        c.TextOut(area.Left + static_cast<std::int32_t>((area.Width() - c.TextWidth(line)) / 2), y, line);
        y += lineHeight;
    }
}

} // namespace journalui
