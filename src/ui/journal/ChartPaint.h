#pragma once

#include "platform/gui/Canvas.h"

#include <QColor>
#include <QSize>
#include <QString>

// What the journal's charts share in their painting: colours, text and a message in place
// of the data.
namespace journalui {

inline constexpr platform::TColor gridColor = platform::RGB(0xFF, 0xFF, 0xFF);
inline constexpr platform::TColor axisColor = platform::RGB(0x50, 0x55, 0x5C);

// The plot inside a picture of `size` with the margins given for the axes' texts; at
// least a pixel wide and high however small the picture.
platform::TRect plotArea(QSize size, int left, int top, int right, int bottom);
// White over the whole picture.
void clearPicture(platform::TCanvas& canvas, QSize size);

// A zone's colour lightened for a background under lines and text.
platform::TColor tint(const QColor& zone);
// Small transparent text in the axes' colour.
void prepareText(platform::TCanvas& canvas);
// The text centred in the area, one line per line break.
void centredText(platform::TCanvas& canvas, const platform::TRect& area, const QString& text);

} // namespace journalui
