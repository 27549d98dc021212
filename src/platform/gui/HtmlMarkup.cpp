/*
 * Turns the mark-up language into items, items into a positioned layout, and paints that layout.
 * Parser walks the text once, gathering plain text in pending_ and flushing it as a Text item when
 * a tag, line break or the end arrives; bold depth, a colour stack and the current link set each
 * item's style, and adjacent items of equal style merge. layOut places items left to right on
 * lines of one common height, reusing widths and shapes found in an earlier layout through
 * KnownRuns. paint and linkAt then work only from the fragments.
 */
#include "platform/gui/HtmlMarkup.h"

#include "platform/TextHash.h"
#include "platform/gui/Color.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace platform::markup {

namespace {

struct NamedColor {
    const char* name; // without the "cl" prefix, lower case
    TColor color;
};

// colorByName lower-cases a name and strips a leading "cl" before searching, so "clRed", "RED" and
// "red" all match.
constexpr std::array namedColors {
    NamedColor { "black", clBlack },
    NamedColor { "maroon", clMaroon },
    NamedColor { "green", clGreen },
    NamedColor { "olive", clOlive },
    NamedColor { "navy", clNavy },
    NamedColor { "purple", clPurple },
    NamedColor { "teal", clTeal },
    NamedColor { "gray", clGray },
    NamedColor { "silver", clSilver },
    NamedColor { "red", clRed },
    NamedColor { "lime", clLime },
    NamedColor { "yellow", clYellow },
    NamedColor { "blue", clBlue },
    NamedColor { "fuchsia", clFuchsia },
    NamedColor { "aqua", clAqua },
    NamedColor { "white", clWhite },
};

struct Tag {
    QString name; // lower case
    bool closing = false;
    QString value; // of <name="value">
    std::vector<std::pair<QString, QString>> attributes; // names in lower case
    qsizetype end = 0; // index just past '>'

    // Linear search returning the first match; a missing attribute, or one given without '=',
    // yields an empty string.
    QString attribute(const QString& key) const
    {
        for (const auto& [k, v] : attributes)
            if (k == key)
                return v;
        return {};
    }
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(QChar c)
{
    // Characters that may continue a tag name after its first letter.
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

// Where the tag opened at each '<' ends: the index of its '>', honouring quoted values; an
// unterminated quote falls back to the first '>'. -1 when the tag never ends, or when
// another '<' comes first (then the first '<' was ordinary text). Computed for the whole
// text in one pass from its end, so that parsing stays linear however many '<' it holds.
class TagEnds {
public:
    explicit TagEnds(const QString& s)
        : text_(s)
    {
        const qsizetype n = s.size();
        // stop_[k]: scanning from k outside quotes, the index of the first '<' or '>', or
        // never/unterminated. nextAngle_[k]: the first '<' or '>' at k or later, or -1.
        stop_.assign(static_cast<size_t>(n + 1), never);
        nextAngle_.assign(static_cast<size_t>(n + 1), -1);
        qsizetype nextDouble = -1;
        qsizetype nextSingle = -1;
        // Scans backwards so each position reuses the answer already found for the next one, or
        // for the position after its closing quote, which keeps the pass O(n).
        for (qsizetype k = n - 1; k >= 0; --k) {
            const QChar c = s.at(k);
            const auto at = static_cast<size_t>(k);
            nextAngle_[at] = (c == u'<' || c == u'>') ? k : nextAngle_[at + 1];
            if (c == u'<' || c == u'>') {
                stop_[at] = k;
            } else if (c == u'"' || c == u'\'') {
                // The updates below run after this lookup, so nextDouble and nextSingle still
                // point at quotes beyond k, the ones that would close a quote opened at k.
                const qsizetype close = c == u'"' ? nextDouble : nextSingle;
                stop_[at] = close < 0 ? unterminated : stop_[static_cast<size_t>(close + 1)];
            } else {
                stop_[at] = stop_[at + 1];
            }
            if (c == u'"')
                nextDouble = k;
            else if (c == u'\'')
                nextSingle = k;
        }
    }

    // For `<a href="x>y">t` the quote at 8 jumps past its mate at 12, so of(0) is 13 rather than
    // the quoted '>' at 10; an unterminated quote falls back to the first angle after open, and a
    // '<' found first gives -1.
    qsizetype of(qsizetype open) const
    {
        // open indexes a '<', so open + 1 is at most n, inside the n + 1 entries.
        const auto from = static_cast<size_t>(open + 1);
        qsizetype stop = stop_[from];
        if (stop == unterminated)
            stop = nextAngle_[from];
        return stop >= 0 && text_.at(stop) == u'>' ? stop : -1;
    }

private:
    static constexpr qsizetype never = -1;
    static constexpr qsizetype unterminated = -2;
    std::vector<qsizetype> stop_;
    std::vector<qsizetype> nextAngle_;
    const QString& text_;
};

// A value after '=' starting at k: quoted (up to the closing quote or the end) or bare.
QString readValue(const QString& body, qsizetype& k)
{
    while (k < body.size() && body.at(k).isSpace())
        ++k;
    if (k >= body.size())
        return {};
    const QChar c = body.at(k);
    if (c == u'"' || c == u'\'') {
        const qsizetype close = body.indexOf(c, k + 1);
        const qsizetype stop = close < 0 ? body.size() : close;
        QString v = body.mid(k + 1, stop - k - 1);
        // k moves past the value; a quoted value without its closing quote runs to the end of
        // body.
        k = close < 0 ? body.size() : close + 1;
        return v;
    }
    const qsizetype start = k;
    // A bare value ends only at whitespace, so it may hold '=' or quotes.
    while (k < body.size() && !body.at(k).isSpace())
        ++k;
    return body.mid(start, k - start);
}

std::optional<Tag> readTag(const QString& s, qsizetype open, const TagEnds& ends)
{
    qsizetype j = open + 1;
    Tag tag;
    if (j < s.size() && s.at(j) == u'/') {
        tag.closing = true;
        ++j;
    }
    // A '<' not followed by an ASCII letter, after an optional '/', is plain text, as in "a < b".
    if (j >= s.size() || !isAsciiLetter(s.at(j)))
        return std::nullopt;
    const qsizetype end = ends.of(open);
    if (end < 0)
        return std::nullopt;
    qsizetype k = j;
    while (k < end && isNameChar(s.at(k)))
        ++k;
    tag.name = s.mid(j, k - j).toLower();
    tag.end = end + 1;

    // Everything after the name up to '>', without the trailing '/' of a self-closing tag.
    QString body = s.mid(k, end - k);
    if (body.endsWith(u'/'))
        body.chop(1);
    qsizetype p = 0;
    while (p < body.size() && body.at(p).isSpace())
        ++p;
    // A value straight after the name, as in <ind=20>, goes to tag.value rather than to the
    // attributes.
    if (p < body.size() && body.at(p) == u'=') {
        ++p;
        tag.value = readValue(body, p);
    }
    while (p < body.size()) {
        if (body.at(p).isSpace()) {
            ++p;
            continue;
        }
        const qsizetype start = p;
        // A key ends at whitespace or '='; a key with no '=' after it gets an empty value.
        while (p < body.size() && !body.at(p).isSpace() && body.at(p) != u'=')
            ++p;
        QString key = body.mid(start, p - start).toLower();
        while (p < body.size() && body.at(p).isSpace())
            ++p;
        QString value;
        if (p < body.size() && body.at(p) == u'=') {
            ++p;
            value = readValue(body, p);
        }
        // An empty key comes from a stray '=' with no name before it; its value is read and
        // dropped.
        if (!key.isEmpty())
            tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return tag;
}

struct Entity {
    QString text;
    qsizetype end = 0;
};

std::optional<Entity> readEntity(const QString& s, qsizetype amp)
{
    // Entities are short: look no further than the longest one for the ';'.
    const qsizetype offset = QStringView(s).mid(amp + 1, 12).indexOf(u';');
    if (offset < 0)
        return std::nullopt;
    const qsizetype semi = amp + 1 + offset;
    const QString name = s.mid(amp + 1, semi - amp - 1);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
        const QString digits = name.mid(hex ? 2 : 1);
        // Only decimal digits, or letters as well in hex; letters past 'f' then make toUInt fail.
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [hex](QChar c) {
                return (c >= u'0' && c <= u'9') || (hex && isAsciiLetter(c));
            }))
            return std::nullopt;
        const uint code = digits.toUInt(&ok, hex ? 16 : 10);
        // Zero, values past the Unicode range and surrogate halves are refused, and the caller
        // keeps the '&' as text.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        const char32_t cp = code;
        // "&#65;" gives "A", and parsing resumes after the ';'.
        return Entity { QString::fromUcs4(&cp, 1), semi + 1 };
    }
    static const std::array<std::pair<const char*, char16_t>, 6> names { {
        { "amp", u'&' },
        { "lt", u'<' },
        { "gt", u'>' },
        { "quot", u'"' },
        { "apos", u'\'' },
        { "nbsp", u'\u00A0' },
    } };
    // Named entities match case-insensitively, so "&AMP;" is also '&'.
    for (const auto& [n, ch] : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return Entity { QString(QChar(ch)), semi + 1 };
    return std::nullopt;
}

class Parser {
public:
    std::vector<Item> run(const QString& s)
    {
        // TagEnds is built at the first '<' only, so text without tags pays nothing for it.
        std::optional<TagEnds> ends;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c == u'<') {
                if (!ends)
                    ends.emplace(s);
                // When no tag can be read here, the '<' falls through and is kept as text.
                if (const std::optional<Tag> tag = readTag(s, i, *ends)) {
                    flush();
                    apply(*tag);
                    i = tag->end;
                    continue;
                }
                pending_ += c;
            } else if (c == u'&') {
                if (const std::optional<Entity> e = readEntity(s, i)) {
                    pending_ += e->text;
                    i = e->end;
                    continue;
                }
                pending_ += c;
            } else if (c == u'\r' || c == u'\n') {
                // "\r\n" counts as one break; a lone '\r' or '\n' breaks too.
                if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n')
                    ++i;
                lineBreak();
            } else if (c == u'\t') {
                // Tabs become single spaces.
                pending_ += u' ';
            } else {
                pending_ += c;
            }
            ++i;
        }
        flush();
        return std::move(items_);
    }

private:
    void flush()
    {
        if (pending_.isEmpty())
            return;
        // Style is read at flush time, and run() flushes before apply(), so pending text keeps the
        // style that was in force before the tag.
        const bool bold = bold_ > 0;
        const QColor color = colors_.empty() ? QColor() : colors_.back();
        if (!items_.empty()) {
            Item& last = items_.back();
            // "a<b></b>c" yields one Text item "ac": the empty bold span changes nothing, so "c"
            // merges into "a".
            if (last.kind == Item::Kind::Text && last.bold == bold && last.color == color && last.href == href_) {
                last.text += pending_;
                pending_.clear();
                return;
            }
        }
        items_.push_back({ Item::Kind::Text, pending_, 0, bold, color, href_ });
        pending_.clear();
    }

    void lineBreak()
    {
        flush();
        // A break item holds no text or style; layOut only moves to a new line for it.
        items_.push_back({ Item::Kind::LineBreak, {}, 0, false, {}, {} });
    }

    void apply(const Tag& tag)
    {
        if (tag.name == u"br") {
            lineBreak();
        } else if (tag.name == u"b") {
            // Nested <b> tags count up; a surplus </b> cannot take the depth below 0.
            bold_ = tag.closing ? std::max(0, bold_ - 1) : bold_ + 1;
        } else if (tag.name == u"font") {
            if (tag.closing) {
                if (!colors_.empty())
                    colors_.pop_back();
            } else {
                const std::optional<QColor> named = colorByName(tag.attribute(QStringLiteral("color")).trimmed());
                // An unknown or missing colour repeats the enclosing one, so every <font> pushes
                // exactly one entry for its </font> to pop.
                colors_.push_back(named ? *named : colors_.empty() ? QColor() : colors_.back());
            }
        } else if (tag.name == u"a") {
            // Links do not nest: a new <a> replaces href_ and any </a> clears it.
            href_ = tag.closing ? QString() : tag.attribute(QStringLiteral("href")).trimmed();
        } else if (tag.name == u"ind" && !tag.closing) {
            // "<ind=20>" and "<ind x=20>" both work; an unparsable number adds nothing, and values
            // clamp to 0..32767.
            const QString text = tag.value.isEmpty() ? tag.attribute(QStringLiteral("x")) : tag.value;
            bool ok = false;
            const int px = text.trimmed().toInt(&ok);
            if (ok)
                items_.push_back({ Item::Kind::Indent, {}, std::clamp(px, 0, 32767), false, {}, {} });
        }
    }

    std::vector<Item> items_;
    QString pending_;
    int bold_ = 0;
    std::vector<QColor> colors_;
    QString href_;
};

} // namespace

std::optional<QColor> colorByName(const QString& name)
{
    if (name.startsWith(u'#')) {
        const QColor c = QColor::fromString(name);
        // Only #RRGGBB passes: "#fff" and "#AARRGGBB" are refused even though QColor accepts them.
        return c.isValid() && name.size() == 7 ? std::optional<QColor>(c) : std::nullopt;
    }
    QString key = name.toLower();
    if (key.startsWith(QLatin1String("cl")))
        key.remove(0, 2);
    for (const NamedColor& n : namedColors)
        if (key == QLatin1String(n.name))
            return QColor(GetRValue(n.color), GetGValue(n.color), GetBValue(n.color));
    return std::nullopt;
}

std::vector<Item> parse(const QString& markup)
{
    return Parser().run(markup);
}

QString plainText(const QString& markup)
{
    QString out;
    // Tags vanish, entities are decoded, breaks become newlines and indents tabs.
    for (const Item& item : parse(markup)) {
        if (item.kind == Item::Kind::Text)
            out += item.text;
        else if (item.kind == Item::Kind::LineBreak)
            out += u'\n';
        else if (item.kind == Item::Kind::Indent)
            out += u'\t';
    }
    return out;
}

namespace {

// The runs of an earlier layout, by text.
class KnownRuns {
public:
    explicit KnownRuns(const Layout* previous)
    {
        if (!previous)
            return;
        byText_.reserve(previous->fragments.size());
        for (const Fragment& f : previous->fragments)
            byText_.push_back({ textHash(f.text), &f });
        // Sorted by hash so that of() can binary-search.
        std::sort(byText_.begin(), byText_.end(), [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    }

    const Fragment* of(const QString& text, const QFont& font) const
    {
        const std::size_t hash = textHash(text);
        auto it = std::lower_bound(
            byText_.begin(), byText_.end(), hash, [](const Entry& e, std::size_t h) { return e.hash < h; });
        // Several runs may share a hash or even a text; the first whose text and font both match
        // is returned.
        for (; it != byText_.end() && it->hash == hash; ++it) {
            if (it->run->text == text && it->run->font == font)
                return it->run;
        }
        return nullptr;
    }

private:
    // Sorted by a cheap hash of the text, compared in full on a match: a label looks up
    // every run at every recalculation.
    struct Entry {
        std::size_t hash;
        const Fragment* run;
    };
    std::vector<Entry> byText_;
};

// The run as one line, shaped and kept for drawing; nothing when the layout breaks it
// where drawing the text as it stands would not (a line or paragraph separator), so that
// such a run is drawn as text.
std::shared_ptr<const QTextLayout> shape(const QString& text, const QFont& font)
{
    auto shaped = std::make_shared<QTextLayout>(text, font);
    // Keeps the layout's internal data cached, so repeated draws of the kept shape do not redo it.
    shaped->setCacheEnabled(true);
    shaped->beginLayout();
    shaped->createLine();
    shaped->endLayout();
    if (shaped->lineCount() != 1 || shaped->lineAt(0).textLength() != text.size())
        return nullptr;
    return shaped;
}

// The advance of a run shaped by shape(), as QFontMetrics::horizontalAdvance gives it, so
// that a run kept for drawing is not shaped a second time to be measured. Font metrics end
// a text at U+009C (the separator of a string's length variants); such a text is measured.
int shapedAdvance(const QTextLayout& shaped, const QString& text)
{
    if (text.contains(QChar(0x9C)))
        return QFontMetrics(shaped.font()).horizontalAdvance(text);
    return qRound(shaped.lineAt(0).horizontalAdvance());
}

} // namespace

Layout layOut(const std::vector<Item>& items, const Options& options, const Layout* previous)
{
    // Built once per layout, since every text run looks itself up in the previous layout.
    const KnownRuns known(previous);
    QFont regular = options.font;
    QFont bold = regular;
    bold.setBold(true);
    const QFontMetrics regularMetrics(regular);
    // ascent and lineHeight take the larger of the regular and bold fonts, so every line shares
    // one height and one baseline offset.
    int ascent = regularMetrics.ascent();
    int lineHeight = regularMetrics.height();
    // The bold font is looked up only for text that has bold runs: each font Qt loads
    // costs it a font configuration match.
    if (std::any_of(items.cbegin(), items.cend(), [](const Item& i) { return i.kind == Item::Kind::Text && i.bold; })) {
        const QFontMetrics boldMetrics(bold);
        ascent = std::max(ascent, boldMetrics.ascent());
        lineHeight = std::max(lineHeight, boldMetrics.height());
    }
    const int spacing = std::max(0, options.lineSpacing);

    Layout layout;
    int x = 0;
    int top = 0;
    int width = 0;
    for (const Item& item : items) {
        switch (item.kind) {
        case Item::Kind::Text: {
            QFont font = item.bold ? bold : regular;
            // A link's font is underlined, so the same words in and out of a link are separate
            // runs to KnownRuns.
            if (!item.href.isEmpty())
                font.setUnderline(true);
            const Fragment* measured = known.of(item.text, font);
            std::shared_ptr<const QTextLayout> shaped;
            if (options.keepShapes)
                shaped = measured && measured->shaped ? measured->shaped : shape(item.text, font);
            // Width comes from an earlier layout's measurement first, then from the new shape, and
            // last from plain font metrics.
            const int advance = measured ? measured->rect.width()
                : shaped                 ? shapedAdvance(*shaped, item.text)
                                         : QFontMetrics(font).horizontalAdvance(item.text);
            // A <font> colour wins even inside a link; otherwise links take linkColor and other
            // text textColor.
            const QColor color = item.color.isValid() ? item.color
                : item.href.isEmpty()                 ? options.textColor
                                                      : options.linkColor;
            layout.fragments.push_back({ QRect(x, top, advance, lineHeight), top + ascent, item.text, font, color,
                item.href, std::move(shaped) });
            x += advance;
            break;
        }
        case Item::Kind::LineBreak:
            // Lines stack by lineHeight plus spacing, and a negative spacing counts as 0.
            top += lineHeight + spacing;
            x = 0;
            break;
        case Item::Kind::Indent:
            // An indent only moves x to the right: <ind=20> after 30 pixels of text leaves x at
            // 30.
            x = std::max(x, item.indent);
            break;
        }
        width = std::max(width, x);
    }
    // The height covers the last line without trailing spacing: two 16-pixel lines with spacing 2
    // give 34.
    layout.size = QSize(width, top + lineHeight);
    return layout;
}

QString linkAt(const Layout& layout, QPoint point)
{
    // The first link fragment containing the point wins; each fragment spans its line's full
    // height.
    for (const Fragment& f : layout.fragments)
        if (!f.href.isEmpty() && f.rect.contains(point))
            return f.href;
    return {};
}

void paint(QPainter& painter, const Layout& layout, QPoint origin)
{
    painter.save();
    // The kept shapes are made for an unscaled device; a scaled one (high density, paper)
    // shapes the runs for its own scale.
    const bool unscaled = painter.deviceTransform().type() <= QTransform::TxTranslate;
    for (const Fragment& f : layout.fragments) {
        painter.setFont(f.font);
        painter.setPen(f.color);
        if (f.shaped && unscaled) {
            const QTextLine line = f.shaped->lineAt(0);
            // QTextLayout draws from the line's top, so the baseline is moved up by the shape's
            // ascent.
            f.shaped->draw(&painter, QPointF(origin.x() + f.rect.x(), origin.y() + f.baseline - line.ascent()));
        } else {
            // drawText with a point places the baseline at that point's y.
            painter.drawText(origin + QPoint(f.rect.x(), f.baseline), f.text);
        }
    }
    painter.restore();
}

} // namespace platform::markup
