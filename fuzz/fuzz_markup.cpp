// The rich-text mark-up: parsing and layout of any text.
#include "FuzzText.h"
#include "platform/gui/HtmlMarkup.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace platform::markup;

namespace {

// The text as mark-up that shows exactly it: the special characters as entities, line
// feeds as <br>.
QString escaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'\n')
            out += QStringLiteral("<br>");
        else
            out += c;
    }
    return out;
}

QString textOf(const std::vector<Item>& items)
{
    QString out;
    for (const Item& item : items)
        if (item.kind == Item::Kind::Text)
            out += item.text;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_markup";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString markup = fuzz::decode(data, size);
    const std::vector<Item> items = parse(markup);

    // The layout places every visible character, in order, on lines that go down the page.
    Options options;
    options.font.setFamily(QStringLiteral("Arial"));
    options.font.setPixelSize(12);
    const Layout layout = layOut(items, options);
    QString laidOut;
    int top = 0;
    int right = 0;
    for (const Fragment& f : layout.fragments) {
        laidOut += f.text;
        FUZZ_CHECK(f.rect.top() >= top);
        if (f.rect.top() > top)
            right = 0;
        FUZZ_CHECK(f.rect.left() >= right);
        top = f.rect.top();
        right = f.rect.left() + f.rect.width();
        FUZZ_CHECK(right <= layout.size.width() && f.rect.bottom() < layout.size.height());
    }
    FUZZ_CHECK(laidOut == textOf(items));

    // Shapes kept for painting and widths taken from an earlier layout change neither where
    // the fragments go nor the pixels painted.
    Options keeping = options;
    keeping.keepShapes = true;
    const Layout again = layOut(items, keeping, &layout);
    FUZZ_CHECK(again.size == layout.size && again.fragments.size() == layout.fragments.size());
    for (std::size_t i = 0; i < again.fragments.size(); ++i)
        FUZZ_CHECK(
            again.fragments[i].text == layout.fragments[i].text && again.fragments[i].rect == layout.fragments[i].rect);
    if (!layout.size.isEmpty() && layout.size.width() <= 2000 && layout.size.height() <= 500) {
        const auto painted = [&](const Layout& l) {
            QImage image(layout.size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            paint(painter, l, QPoint(0, 0));
            painter.end();
            return image;
        };
        FUZZ_CHECK(painted(again) == painted(layout));
    }

    // Text without mark-up characters is shown as it stands.
    const bool plain = std::none_of(markup.begin(), markup.end(),
        [](QChar c) { return c == u'<' || c == u'&' || c == u'\r' || c == u'\n' || c == u'\t'; });
    if (plain)
        FUZZ_CHECK(plainText(markup) == markup);

    // Any text, escaped, comes back exactly: no character is lost, added or moved.
    QString expected = markup;
    expected.remove(u'\r');
    expected.replace(u'\t', u' ');
    FUZZ_CHECK(plainText(escaped(expected)) == expected);
    return 0;
}
