/*
 * Tests platform::markup, which parses a small HTML-like markup into items and turns it into plain
 * text. It also lays the markup out into positioned fragments with fonts and colours, paints a
 * layout, and finds the link under a point. The parse_data rows state the parser's rules as text
 * through describe. The layout tests compare layOut results with QFontMetrics or with one another,
 * and keptShapesPaintAsTheText compares painted images pixel for pixel.
 */
#include "tst_markup.h"

#include "platform/gui/HtmlMarkup.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace platform::markup;

namespace {

// One line per item: 'text' with its style, "br" or "ind<N>".
QString describe(const std::vector<Item>& items)
{
    QStringList out;
    for (const Item& item : items) {
        switch (item.kind) {
        case Item::Kind::Text: {
            QString s = u'\'' + item.text + u'\'';
            if (item.bold)
                s += QStringLiteral(" b");
            // An item's colour is invalid unless markup set one, so text in the default colour
            // prints with no colour name.
            if (item.color.isValid())
                s += u' ' + item.color.name();
            if (!item.href.isEmpty())
                s += QStringLiteral(" ->") + item.href;
            out << s;
            break;
        }
        case Item::Kind::LineBreak:
            out << QStringLiteral("br");
            break;
        case Item::Kind::Indent:
            out << QStringLiteral("ind%1").arg(item.indent);
            break;
        }
    }
    return out.join(QStringLiteral(" | "));
}

QFont arial(int pixels)
{
    // The size is set in pixels, not points, so widths and heights in the layout tests do not
    // depend on the screen's dots per inch.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

} // namespace

void TestMarkup::parse_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("items");

    QTest::newRow("empty") << QString() << QString();
    // Leading blanks survive as their own item, and the closing tag ends the bold run before '
    // 00:22:30'.
    QTest::newRow("plain text keeps its blanks")
        << u"  <b>MTTR:</b> 00:22:30"_qs << u"'  ' | 'MTTR:' b | ' 00:22:30'"_qs;
    // Tag names, attribute names and the cl-prefixed colour names are matched regardless of case.
    // clRed gives #ff0000, clBlue #0000ff and clGreen #008000.
    QTest::newRow("colour names in either case")
        << u"<font color=\"clRed\">a</font><FONT COLOR=\"CLBLUE\">b</FONT><font color=\"clgreen\">c</font>"_qs
        << u"'a' #ff0000 | 'b' #0000ff | 'c' #008000"_qs;
    QTest::newRow("blank before the closing bracket")
        << u"<font color=\"clblue\" ><b>Cz.Operacyjny</b></font> [07:10:00]"_qs
        << u"'Cz.Operacyjny' b #0000ff | ' [07:10:00]'"_qs;
    QTest::newRow("closing tags out of order")
        << u"<b><font color=\"clblue\" >Cz.Efektywnej Pracy</b></font> [05:00:00]"_qs
        << u"'Cz.Efektywnej Pracy' b #0000ff | ' [05:00:00]'"_qs;
    // Font tags nest: closing the inner one brings red back, and closing the outer one leaves 'd'
    // with no colour.
    QTest::newRow("nested fonts restore the outer colour")
        << u"<font color=\"clRed\">a<font color=\"clNavy\">b</font>c</font>d"_qs
        << u"'a' #ff0000 | 'b' #000080 | 'c' #ff0000 | 'd'"_qs;
    QTest::newRow("other named and hex colours")
        << u"<font color=\"clTeal\">a</font><font color=\"#123456\">b</font><font color=\"Maroon\">c</font>"_qs
        << u"'a' #008080 | 'b' #123456 | 'c' #800000"_qs;
    // Adjacent text with an unchanged style is merged into one item, which is why 'a', 'b' and 'c'
    // come out as 'abc'.
    QTest::newRow("unknown colour keeps the current one")
        << u"<font color=\"clRed\">a<font color=\"clNope\">b</font>c</font>"_qs << u"'abc' #ff0000"_qs;
    QTest::newRow("line breaks in every spelling")
        << u"a<br>b<BR/>c<br />d\r\ne\nf"_qs << u"'a' | br | 'b' | br | 'c' | br | 'd' | br | 'e' | br | 'f'"_qs;
    QTest::newRow("indent tag and its attribute form") << u"Czas Operacyjny:<ind=\"150\">07:10:00<IND x=\"250\">R"_qs
                                                       << u"'Czas Operacyjny:' | ind150 | '07:10:00' | ind250 | 'R'"_qs;
    // An indent whose value is not a number produces no item, and the text on both sides of it
    // then merges.
    QTest::newRow("indent without a number is dropped") << u"a<ind=\"abc\">b<ind>c"_qs << u"'abc'"_qs;
    QTest::newRow("negative indent stays at the left edge") << u"<ind=\"-20\">a"_qs << u"ind0 | 'a'"_qs;
    QTest::newRow("link with surrounding text")
        << u"Artykuł  <A href=\"https://example.org/pliki/oee.pdf\">Wskaźnik OEE - Teoria i praktyka </A>"_qs
        << u"'Artykuł  ' | 'Wskaźnik OEE - Teoria i praktyka ' ->https://example.org/pliki/oee.pdf"_qs;
    // Quotes around an attribute value hide the '>' inside them, so the tag ends only after the
    // closing quote.
    QTest::newRow("link with a quoted bracket") << u"<a href='x?a>b'>t</a>"_qs << u"'t' ->x?a>b"_qs;
    // Named entities are matched regardless of case, as &NBSP; becoming U+00A0 shows. Numeric ones
    // take decimal or hexadecimal code points.
    QTest::newRow("entities") << u"&amp;&lt;b&gt;&quot;&apos;&#261;&#x142;&NBSP;"_qs << u"'&<b>\"'ął\u00A0'"_qs;
    // Unknown names, empty or malformed numbers, code point 0 and an entity without its ';' all
    // stay as literal text.
    QTest::newRow("not entities stay as text")
        << u"a & b &bogus; &#; &#xZZ; &#0; &amp"_qs << u"'a & b &bogus; &#; &#xZZ; &#0; &amp'"_qs;
    QTest::newRow("unknown tags are dropped, their text kept")
        << u"<i>x</i><span style=\"a\">y</span><u>z</u>"_qs << u"'xyz'"_qs;
    QTest::newRow("comparison signs are text") << u"a < b > c, x<5"_qs << u"'a < b > c, x<5'"_qs;
    QTest::newRow("unterminated tag is text") << u"MTBF <b"_qs << u"'MTBF <b'"_qs;
    // The second '<' comes before any '>', so '<b x ' is text and the following <b> is a real tag.
    QTest::newRow("a bracket before the tag ends makes it text") << u"<b x <b>y"_qs << u"'<b x ' | 'y' b"_qs;
    // An unterminated quote ends the tag at the first '>', the one right after clRed, so "text" is
    // red.
    QTest::newRow("unterminated quote ends at the first bracket")
        << u"<font color=\"clRed>text</font>after"_qs << u"'text' #ff0000 | 'after'"_qs;
    QTest::newRow("stray closing tags") << u"</b></font></a>x"_qs << u"'x'"_qs;
    // Tags still open at the end need no closing; the last text keeps their style.
    QTest::newRow("open tags at the end") << u"Czas odtworzenia braków:<ind=\"250\"><font color=\"clred\">00:06:40"_qs
                                          << u"'Czas odtworzenia braków:' | ind250 | '00:06:40' #ff0000"_qs;
    // Bold ends only when every <b> is closed, so 'b' after the first </b> is still bold.
    QTest::newRow("bold counts its openings") << u"<b><b>a</b>b</b>c"_qs << u"'ab' b | 'c'"_qs;
}

void TestMarkup::parse()
{
    QFETCH(QString, markup);
    QFETCH(QString, items);
    QCOMPARE(describe(platform::markup::parse(markup)), items);
}

void TestMarkup::plainTextKeepsEveryCharacter()
{
    // plainText turns each line break into \n and decodes entities. A '<' that starts no tag stays
    // in the text.
    QCOMPARE(plainText(u"średni czas awarii:<br>  <b>MTTR:</b> 00:22:30<br><br>x < y &amp; <z"_qs),
        u"średni czas awarii:\n  MTTR: 00:22:30\n\nx < y & <z"_qs);
    // Each indent becomes a tab, and the font tag leaves only its text.
    QCOMPARE(
        plainText(u"Czas Dostępny:<ind=\"150\">06:05:00<ind=\"250\"><font color=\"clRed\">Strata:00:30:00</font>"_qs),
        u"Czas Dostępny:\t06:05:00\tStrata:00:30:00"_qs);
}

void TestMarkup::hostileTextParsesInOnePass()
{
    // Millions of characters that each start an entity or a tag: the parser must look only
    // a bounded way ahead from each, or this alone would outlast the test's time limit.
    const qsizetype n = 2'000'000;
    // Two million ampersands that begin no entity stay as they are. The final &amp; adds one more,
    // giving n + 1.
    QCOMPARE(plainText(QString(n, u'&') + u"&amp;"_qs), QString(n + 1, u'&'));
    QString tags;
    // Builds 500000 copies of a five-character piece in which each '<' meets a quote and then
    // another '<'. No piece forms a tag, so the text comes back unchanged.
    for (int i = 0; i < n / 4; ++i)
        tags += u"<a\"<b"_qs;
    QCOMPARE(plainText(tags), tags);
    // An unterminated quote inside a tag falls back to the first '>'.
    QCOMPARE(plainText(u"x<b title=\"y>z"_qs), u"xz"_qs);
    // The '<' before any '>' turns the first tag into text. <z> is then a tag of its own and is
    // dropped, leaving x<b title="y.
    QCOMPARE(plainText(u"x<b title=\"y<z>"_qs), u"x<b title=\"y"_qs);
}

void TestMarkup::indentMovesOnlyForward()
{
    // Options takes, in order, the font, the text colour, the link colour and the spacing between
    // lines.
    const Options options { arial(15), Qt::black, Qt::blue, 0 };
    const QFontMetrics fm(options.font);

    const Layout shortLine = layOut(u"ab<ind=\"150\">c"_qs, options);
    QCOMPARE(shortLine.fragments.size(), size_t(2));
    // "ab" ends before x = 150, so the indent moves the next fragment to 150.
    QCOMPARE(shortLine.fragments[1].rect.left(), 150);

    const QString longText = QString(40, u'W');
    QVERIFY(fm.horizontalAdvance(longText) > 150);
    const Layout longLine = layOut(longText + u"<ind=\"150\">c"_qs, options);
    // The 40 Ws already reach past 150, so the indent does not move back, and c starts where the
    // text ends.
    QCOMPARE(longLine.fragments[1].rect.left(), fm.horizontalAdvance(longText));

    const Layout nextLine = layOut(longText + u"<br><ind=\"150\">c"_qs, options);
    QCOMPARE(nextLine.fragments[1].rect.left(), 150);
    // With spacing 0 the second line starts on the pixel after the first line's bottom, since
    // QRect::bottom is top + height - 1.
    QCOMPARE(nextLine.fragments[1].rect.top(), nextLine.fragments[0].rect.bottom() + 1);
}

void TestMarkup::sizeFollowsLinesAndSpacing_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("spacing");
    QTest::newRow("one line") << u"<b>a</b>b"_qs << 1 << 2;
    QTest::newRow("three lines, spacing 2") << u"a<br>b<br>c"_qs << 3 << 2;
    // A break at the end still opens a line, so a<br> is two lines high.
    QTest::newRow("trailing break adds an empty line") << u"a<br>"_qs << 2 << 0;
    QTest::newRow("empty text is one line high") << QString() << 1 << 2;
}

void TestMarkup::sizeFollowsLinesAndSpacing()
{
    QFETCH(QString, markup);
    QFETCH(int, lines);
    QFETCH(int, spacing);
    const Options options { arial(12), Qt::black, Qt::blue, spacing };
    QFont bold = options.font;
    bold.setBold(true);
    // Bold text can be taller than regular text, so a line is as high as the taller of the two.
    const int lineHeight = std::max(QFontMetrics(options.font).height(), QFontMetrics(bold).height());
    const Layout layout = layOut(markup, options);
    // For three lines with spacing 2 this is 3 * lineHeight + 4; a single line adds no spacing.
    QCOMPARE(layout.size.height(), lines * lineHeight + (lines - 1) * spacing);
    int right = 0;
    // right() is a fragment's last pixel column, so right() + 1 over all fragments gives the width
    // the layout must report.
    for (const Fragment& f : layout.fragments)
        right = std::max(right, f.rect.right() + 1);
    QCOMPARE(layout.size.width(), right);
}

void TestMarkup::styleReachesFragments()
{
    const Options options { arial(12), QColor(10, 20, 30), QColor(1, 2, 3), 0 };
    // Four runs: plain, bold, red and a link. The link takes its colour from the options and is
    // underlined.
    const Layout layout = layOut(u"a<b>b</b><font color=\"clRed\">c</font><a href=\"u\">d</a>"_qs, options);
    QCOMPARE(layout.fragments.size(), size_t(4));
    QCOMPARE(layout.fragments[0].color, QColor(10, 20, 30));
    QVERIFY(!layout.fragments[0].font.bold());
    QVERIFY(layout.fragments[1].font.bold());
    QCOMPARE(layout.fragments[2].color, QColor(Qt::red));
    QCOMPARE(layout.fragments[3].color, QColor(1, 2, 3));
    QVERIFY(layout.fragments[3].font.underline());
    // Fragments on one line touch: the second starts on the pixel after the first ends.
    QVERIFY(layout.fragments[1].rect.left() == layout.fragments[0].rect.right() + 1);
}

void TestMarkup::widthsKeptFromAnEarlierLayoutMatchTheFont_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QFont>("beforeFont");
    QTest::addColumn<QString>("after");
    QTest::newRow("same text, same font") << u"Cz.Awarii [00:46:00]"_qs << arial(12) << u"Cz.Awarii [00:46:00]"_qs;
    QTest::newRow("some runs changed") << u"a<b>Cz.Awarii</b> [00:46:00]<br>b"_qs << arial(12)
                                       << u"a<b>Cz.Awarii</b> [00:45:00]<br>c"_qs;
    QTest::newRow("the same run now bold") << u"WWW mmm"_qs << arial(12) << u"<b>WWW mmm</b>"_qs;
    QTest::newRow("the same run in another size") << u"WWW mmm"_qs << arial(20) << u"WWW mmm"_qs;
}

// A layout that reuses widths of an earlier one equals a layout measured afresh.
void TestMarkup::widthsKeptFromAnEarlierLayoutMatchTheFont()
{
    QFETCH(QString, before);
    QFETCH(QFont, beforeFont);
    QFETCH(QString, after);
    const Options options { arial(12), Qt::black, Qt::blue, 2 };
    // The earlier layout uses beforeFont, so in the bold and size rows its widths belong to
    // another font and must not be taken over.
    const Layout earlier = layOut(before, Options { beforeFont, Qt::black, Qt::blue, 2 });
    const Layout fresh = layOut(after, options);
    // Passing the earlier layout lets layOut reuse its widths. The result must still match a fresh
    // layout rect by rect and font by font.
    const Layout reused = layOut(after, options, &earlier);
    QCOMPARE(reused.size, fresh.size);
    QCOMPARE(reused.fragments.size(), fresh.fragments.size());
    for (size_t i = 0; i < fresh.fragments.size(); ++i) {
        QCOMPARE(reused.fragments[i].rect, fresh.fragments[i].rect);
        QCOMPARE(reused.fragments[i].font, fresh.fragments[i].font);
    }
}

void TestMarkup::keptShapesPaintAsTheText_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("pixels");
    QTest::newRow("styles, colours and a link")
        << u"Cz.Operacyjny [07:10:00] = <b><font color=\"clBlue\">Cz.Zamówiony</font></b> "
           u"<a href=\"u\">żółć &amp; ĄĘ</a>"_qs
        << 12;
    QTest::newRow("indents and lines, larger") << u"Czas:<ind=\"150\">07:10:00<br><b>MTTR:</b> 00:23:00"_qs << 15;
    // A text layout would break the run at the separators; the text is drawn as it stands.
    QTest::newRow("line and paragraph separators in a run") << u"Zmiana\u2028A\u2029B koniec"_qs << 12;
    QTest::newRow("spaces at the ends of runs")
        << u"Artykuł  <a href=\"u\"> Wskaźnik OEE - Teoria i praktyka </a>  <b> </b>"_qs << 15;
    // Font metrics measure a text only up to this separator.
    QTest::newRow("a length variant separator") << u"Skrót\u009Cdłuższy wariant"_qs << 12;
}

// Runs shaped once at layout take the widths that font metrics give and paint the same
// pixels as runs shaped at each paint.
void TestMarkup::keptShapesPaintAsTheText()
{
    QFETCH(QString, markup);
    QFETCH(int, pixels);
    Options options { arial(pixels), Qt::black, Qt::blue, 2 };
    const Layout measured = layOut(markup, options);
    // With keepShapes each run is shaped once at layout, and no fragment may move because of it.
    options.keepShapes = true;
    const Layout shaped = layOut(markup, options);
    QCOMPARE(shaped.size, measured.size);
    QCOMPARE(shaped.fragments.size(), measured.fragments.size());
    for (size_t i = 0; i < measured.fragments.size(); ++i)
        QCOMPARE(shaped.fragments[i].rect, measured.fragments[i].rect);
    // Two images follow, one painted from runs shaped at paint time and one from kept shapes. They
    // must be identical pixel for pixel.
    options.keepShapes = false;
    const auto painted = [&markup](const Options& o) {
        // The image is filled first because a new QImage's pixel data is uninitialised.
        QImage image(420, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter, layOut(markup, o), QPoint(3, 4));
        return image;
    };
    const QImage eachPaint = painted(options);
    options.keepShapes = true;
    QCOMPARE(painted(options), eachPaint);
}

void TestMarkup::linkAtFindsOnlyLinks()
{
    const Layout layout = layOut(u"Artykuł  <a href=\"https://example.org/x\">link</a><br>next"_qs,
        Options { arial(15), Qt::black, Qt::blue, 2 });
    const Fragment& link = layout.fragments[1];
    QCOMPARE(linkAt(layout, link.rect.center()), u"https://example.org/x"_qs);
    QCOMPARE(linkAt(layout, layout.fragments[0].rect.center()), QString());
    QCOMPARE(linkAt(layout, layout.fragments[2].rect.center()), QString());
    // topRight() is the link's last pixel column, so one pixel further right lies outside it and
    // finds no link.
    QCOMPARE(linkAt(layout, link.rect.topRight() + QPoint(1, 0)), QString());
}
