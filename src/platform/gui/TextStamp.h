#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct TFont;

// A text as the canvas draws it in one font: its cell, and the pixels its glyphs set when
// drawn without antialiasing. Shaping a text costs far more than writing its pixels, and a
// chart draws the same texts again at every recalculation, so each thread keeps the stamps
// it has made (a bounded number; all are dropped when the bound is reached).
class TextStamp {
public:
    // Columns [x0, x1) of one row, relative to the cell's top-left corner; glyphs may
    // overhang the cell, so rows and columns may be negative.
    struct Run {
        std::int32_t y;
        std::int32_t x0;
        std::int32_t x1;
    };

    // The stamp of `text` in `font` (the font's colour plays no part). The reference stays
    // valid until the next call on the same thread.
    static const TextStamp& of(const TFont& font, const QString& text);

    const QFont& font() const { return font_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t ascent() const { return ascent_; }
    // The runs of set pixels, drawn at the cell's top-left corner; nothing when the glyphs
    // are not plain on and off pixels or the text is too long to keep, and only a painter
    // draws it faithfully. Made on first use, since measuring alone does not need them.
    const std::optional<std::vector<Run>>& runs() const;
    // The runs from the second time the text is drawn on: finding them draws the text once
    // more, so a text drawn only once (a value that changes) is cheaper drawn by a painter.
    const std::vector<Run>* runsOnceRepeated() const;

    explicit TextStamp(const QFont& font, const QString& text);

private:
    QFont font_;
    QString text_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t ascent_ = 0;
    mutable bool rendered_ = false;
    mutable bool drawn_ = false;
    mutable std::optional<std::vector<Run>> runs_;
};

// The height of every text cell in `font`.
std::int32_t textCellHeight(const TFont& font);

} // namespace platform
