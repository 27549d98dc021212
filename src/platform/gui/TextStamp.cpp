/*
 * Caches per thread, keyed by font attributes and text, a TextStamp measured with QFontMetrics
 * and, on demand, its glyph pixels as horizontal runs found by drawing the text white on black
 * into an image padded by a margin. of() and textCellHeight() share the thread_local Stamps, and
 * each of its two maps is cleared as a whole once it holds stampsKept entries. runsOnceRepeated()
 * hands out nothing on a stamp's first request and renders only from the second on.
 */
#include "platform/gui/TextStamp.h"

#include "platform/TextHash.h"
#include "platform/gui/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>
#include <unordered_map>

namespace platform {

namespace {

// A text wider than this is drawn by the painter: its stamp would take more memory than
// drawing it again costs.
constexpr std::int32_t widestStamp = 4096;
// The bound on each of the two maps; reaching it clears the whole map rather than dropping single
// entries.
constexpr std::size_t stampsKept = 512;

struct FontKey {
    QString name;
    std::int32_t size = 0;
    unsigned style = 0;

    // The four style flags are packed into separate bits, so two keys are equal only with the same
    // name, size and flags.
    explicit FontKey(const TFont& font)
        : name(font.Name)
        , size(font.Size)
        , style(
              (font.Bold ? 1u : 0u) | (font.Italic ? 2u : 0u) | (font.Underline ? 4u : 0u) | (font.StrikeOut ? 8u : 0u))
    {
    }
    bool operator==(const FontKey&) const = default;
};

struct StampKey {
    FontKey font;
    QString text;
    bool operator==(const StampKey&) const = default;
};

// A cheap hash of our own: a chart looks up every text it draws at every recalculation.
struct KeyHash {
    std::size_t operator()(const FontKey& k) const
    {
        return hashCombine(textHash(k.name, static_cast<std::size_t>(k.size)), k.style);
    }
    std::size_t operator()(const StampKey& k) const { return textHash(k.text, (*this)(k.font)); }
};

struct Stamps {
    std::unordered_map<StampKey, std::unique_ptr<TextStamp>, KeyHash> byText;
    std::unordered_map<FontKey, std::int32_t, KeyHash> cellHeights;
};

Stamps& stamps()
{
    // Each thread builds its own maps, so a stamp returned by of() belongs to the calling thread.
    thread_local Stamps kept;
    return kept;
}

// The text drawn in white on black, with room around it for any overhang; nothing when a
// pixel is neither (grey levels, colour) or the glyphs reach the edge of the room.
std::optional<std::vector<TextStamp::Run>> renderRuns(const TextStamp& stamp, const QString& text)
{
    // Room on every side for glyphs that overhang the cell: with a 12-pixel font the margin is 2 x
    // (12 + 2) = 28.
    const int margin = 2 * (stamp.font().pixelSize() + 2);
    if (stamp.width() < 0 || stamp.width() > widestStamp || margin > widestStamp)
        return std::nullopt;
    QImage room(stamp.width() + 2 * margin, stamp.height() + 2 * margin, QImage::Format_RGB32);
    constexpr QRgb off = 0xFF000000, on = 0xFFFFFFFF;
    room.fill(off);
    {
        QPainter painter(&room);
        painter.setFont(stamp.font());
        painter.setPen(QColor(on));
        painter.drawText(QPoint(margin, margin + stamp.ascent()), text);
    }
    std::vector<TextStamp::Run> runs;
    const int w = room.width(), h = room.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(room.constScanLine(y));
        for (int x = 0; x < w;) {
            if (row[x] == off) {
                ++x;
                continue;
            }
            // A pixel that is neither colour means antialiasing or colour; a set pixel on the
            // image's first or last row or in its first column means the glyphs reached the room's
            // edge.
            if (row[x] != on || y == 0 || y == h - 1 || x == 0)
                return std::nullopt;
            const int start = x;
            while (x < w && row[x] == on)
                ++x;
            // A run that reaches the last column also touched the edge.
            if (x == w)
                return std::nullopt;
            // Stored relative to the cell's top-left corner, which lies at (margin, margin) in the
            // room.
            runs.push_back({ y - margin, start - margin, x - margin });
        }
    }
    return runs;
}

} // namespace

TextStamp::TextStamp(const QFont& font, const QString& text)
    : font_(font)
    , text_(text)
{
    const QFontMetrics metrics(font_);
    width_ = metrics.horizontalAdvance(text_);
    height_ = metrics.height();
    ascent_ = metrics.ascent();
}

const std::optional<std::vector<TextStamp::Run>>& TextStamp::runs() const
{
    // rendered_ records the attempt, so a text whose rendering gave nothing is not drawn again on
    // later calls.
    if (!rendered_) {
        runs_ = renderRuns(*this, text_);
        rendered_ = true;
    }
    return runs_;
}

const std::vector<TextStamp::Run>* TextStamp::runsOnceRepeated() const
{
    if (!drawn_) {
        drawn_ = true;
        return nullptr;
    }
    return runs() ? &*runs() : nullptr;
}

const TextStamp& TextStamp::of(const TFont& font, const QString& text)
{
    Stamps& kept = stamps();
    StampKey key { FontKey(font), text };
    const auto found = kept.byText.find(key);
    if (found != kept.byText.end())
        return *found->second;
    // Clearing destroys every kept stamp, which is why a reference from of() holds only until the
    // next call.
    if (kept.byText.size() >= stampsKept)
        kept.byText.clear();
    auto stamp = std::make_unique<TextStamp>(font.toQFont(), text);
    return *kept.byText.emplace(std::move(key), std::move(stamp)).first->second;
}

std::int32_t textCellHeight(const TFont& font)
{
    Stamps& kept = stamps();
    if (kept.cellHeights.size() >= stampsKept)
        kept.cellHeights.clear();
    // try_emplace inserts 0 only for a new key, so the font is measured once per key.
    const auto [it, added] = kept.cellHeights.try_emplace(FontKey(font), 0);
    if (added)
        it->second = QFontMetrics(font.toQFont()).height();
    return it->second;
}

} // namespace platform
