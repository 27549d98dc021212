/*
 * Qt Test suite that pins, pixel by pixel, what the platform canvas draws: fills, frames,
 * rectangles, ellipses, lines, polylines, text, stretched images and wide pens, plus far-out
 * coordinates, origins, change batches, bitmaps, picture loading and the TImage control. The Sheet
 * helper clears a bitmap to magenta, so drawn() and pixelsOf() can read back exactly which pixels
 * an operation set. drawnOn runs one drawing either through an image canvas or through a
 * painter-backed canvas at a scale, so tests can compare the two paths image for image. Each
 * data-driven test gets its rows from the matching _data slot and reads them with QFETCH.
 */
#include "platform/Errors.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/JpegImage.h"
#include "platform/gui/PictureControl.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <climits>
#include <functional>
#include <future>
#include <set>

using namespace platform;

namespace {

// Test colours must differ from this value; a shape drawn in magenta would be invisible to
// drawn().
constexpr TColor background = 0x00FF00FF; // magenta: drawn by nothing under test
using PixelSet = std::set<std::pair<int, int>>;

// A bitmap of the given size cleared to the background colour.
struct Sheet {
    TBitmap bitmap;
    explicit Sheet(int w = 20, int h = 20)
    {
        bitmap.SetSize(w, h);
        // Clearing uses the brush, so the background colour is set first and the brush is then put
        // back to white. A test that never sets a brush therefore fills white, not magenta.
        canvas().Brush.Color = background;
        canvas().FillRect(canvas().ClipRect());
        canvas().Brush.Color = clWhite;
    }
    TCanvas& canvas() { return bitmap.Canvas(); }
    // Out-of-range reads return 0xFFFFFFFF, which never equals the background. A neighbour beyond
    // the edge therefore counts as drawn.
    TColor at(int x, int y) // in the image's own pixels, whatever the canvas's origin
    {
        const QImage& image = bitmap.image();
        return image.valid(x, y) ? fromQRgb(image.pixel(x, y)) : TColor { 0xFFFFFFFF };
    }
    // Scans every pixel row by row, so each call costs width x height reads.
    PixelSet pixelsOf(TColor colour)
    {
        PixelSet found;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (at(x, y) == colour)
                    found.insert({ x, y });
        return found;
    }
    PixelSet drawn() // every pixel no longer in the background colour
    {
        PixelSet found;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (at(x, y) != background)
                    found.insert({ x, y });
        return found;
    }
};

// For example, box(2, 3, 5, 7) is 3 columns by 4 rows, 12 pixels.
PixelSet box(int x1, int y1, int x2, int y2) // columns x1..x2-1, rows y1..y2-1
{
    PixelSet s;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            s.insert({ x, y });
    return s;
}

PixelSet points(std::initializer_list<std::pair<int, int>> list)
{
    return PixelSet(list);
}

using Drawing = std::function<void(TCanvas&)>;

// The drawing on a w x h image cleared to the background, through the image canvas or
// through a painter-backed canvas whose logical pixels are `scale` image pixels.
QImage drawnOn(const Drawing& draw, int w, int h, int scale = 0)
{
    // Scales 0 and 1 both give a w x h image; 0 draws through the image canvas and 1 through a
    // painter. Comparing the two checks the painter path against the raster path.
    QImage image(w * std::max(scale, 1), h * std::max(scale, 1), QImage::Format_RGB32);
    image.fill(toQRgb(background));
    if (scale == 0) {
        TCanvas canvas(image);
        draw(canvas);
    } else {
        QPainter painter(&image);
        painter.scale(scale, scale);
        // The canvas is told the logical size w x h, while the painter's scale turns each logical
        // pixel into scale x scale image pixels.
        TCanvas canvas(painter, QSize(w, h));
        draw(canvas);
    }
    return image;
}

} // namespace

// Registers the types so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(Drawing)
Q_DECLARE_METATYPE(PixelSet)
Q_DECLARE_METATYPE(TRect)

class TestCanvas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colorToRGBResolvesSystemColoursFromThePalette();
    // Each _data slot adds the rows that the test slot of the same name runs once per row.
    void fillRectCoverage_data();
    void fillRectCoverage();
    void frameRectDrawsTheInsideEdge_data();
    void frameRectDrawsTheInsideEdge();
    void rectangleOutlineAndInterior();
    void ellipseIsInscribedAndSymmetric_data();
    void ellipseIsInscribedAndSymmetric();
    void ellipseOutlineInPenColour();
    void linesLeaveOutTheirEndPoint_data();
    void linesLeaveOutTheirEndPoint();
    void polylineJoinsPointsWithoutTheLast();
    void farAwayCoordinatesAreClipped();
    void widePenStampsSquares();
    void pixelsOutsideReadAsInvalid();
    void originShiftsEveryOperation();
    void fontSizeIsInPointsAt96Dpi();
    void textBackgroundOpaqueOrTransparent();
    void textSetsThePixelsThePainterSets_data();
    void textSetsThePixelsThePainterSets();
    void stretchDrawCopiesOneToOneOrScales();
    void changesInABatchAreAnnouncedOnce();
    void bitmapKeepsContentAndOffers24BitRows();
    void picturesThatAreNotPicturesFailToLoad();
    void pictureControlCreatesAWhitePictureOfItsSize();
    void pictureControlDrawsAgainWhenScaled();
    void pictureControlTakesAPictureDrawnElsewhere_data();
    void pictureControlTakesAPictureDrawnElsewhere();
    void pictureControlPaintsATakenPictureOnce();
    void painterCanvasCoversTheSamePixels_data();
    void painterCanvasCoversTheSamePixels();
    void painterTextKeepsToItsCell_data();
    void painterTextKeepsToItsCell();
};

void TestCanvas::colorToRGBResolvesSystemColoursFromThePalette()
{
    // The palette is restored before any comparison. A failing QCOMPARE returns at once, and
    // without this a failure would leave the changed palette to later tests.
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0xAB, 0xCD, 0xEF));
    QGuiApplication::setPalette(palette);
    // TColor keeps red in the low byte: QColor(0x12, 0x34, 0x56) comes back as 0x563412.
    const TColor btnFace = ColorToRGB(clBtnFace);
    const TColor highlight = ColorToRGB(clHighlight);
    // Index 25 has no palette entry set here, and it is expected to resolve to black.
    const TColor gap = ColorToRGB(clSystemColor | 25);
    QGuiApplication::setPalette(saved);

    QCOMPARE(btnFace, TColor { 0x563412 });
    QCOMPARE(highlight, TColor { 0xEFCDAB });
    QCOMPARE(gap, clBlack);
    // Colours without the system bit pass through unchanged, and clNone stays clNone.
    QCOMPARE(ColorToRGB(0x00123456), TColor { 0x00123456 });
    QCOMPARE(ColorToRGB(clNone), clNone);
}

void TestCanvas::fillRectCoverage_data()
{
    QTest::addColumn<TRect>("rect");
    QTest::addColumn<PixelSet>("expected");
    // Right and bottom are exclusive: Rect(2, 3, 5, 7) covers columns 2..4 and rows 3..6, 12
    // pixels.
    QTest::newRow("inside: right and bottom excluded") << Rect(2, 3, 5, 7) << box(2, 3, 5, 7);
    QTest::newRow("one pixel") << Rect(4, 4, 5, 5) << box(4, 4, 5, 5);
    QTest::newRow("empty width") << Rect(4, 4, 4, 9) << PixelSet {};
    // Unlike Rectangle, FillRect does not reorder its corners, so an inverted rect draws nothing.
    QTest::newRow("inverted") << Rect(9, 9, 4, 4) << PixelSet {};
    QTest::newRow("over the top-left corner") << Rect(-5, -5, 2, 3) << box(0, 0, 2, 3);
    QTest::newRow("over the bottom-right corner") << Rect(18, 17, 40, 40) << box(18, 17, 20, 20);
    // Extreme corners are clipped to the 20 x 20 sheet with no arithmetic wrap-around.
    QTest::newRow("32-bit extremes") << Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX) << box(0, 0, 20, 20);
    QTest::newRow("wholly outside") << Rect(25, 0, 30, 5) << PixelSet {};
}

// Each row is checked twice: the drawn set must equal the red set, which shows that nothing else
// changed. A clear brush must then leave a fresh sheet untouched.
void TestCanvas::fillRectCoverage()
{
    QFETCH(TRect, rect);
    QFETCH(PixelSet, expected);
    Sheet sheet;
    sheet.canvas().Brush.Color = clRed;
    sheet.canvas().FillRect(rect);
    QCOMPARE(sheet.drawn(), expected);
    QCOMPARE(sheet.pixelsOf(clRed), expected);

    Sheet clear;
    clear.canvas().Brush.Style = TBrushStyle::bsClear;
    clear.canvas().FillRect(rect);
    QVERIFY(clear.drawn().empty());
}

void TestCanvas::frameRectDrawsTheInsideEdge_data()
{
    QTest::addColumn<TRect>("rect");
    QTest::addColumn<PixelSet>("expected");
    // A 4 x 3 frame is the box minus its interior (columns 3..4 of row 3), leaving 10 pixels.
    PixelSet frame = box(2, 2, 6, 5);
    for (const auto& p : box(3, 3, 5, 4))
        frame.erase(p);
    QTest::newRow("4 x 3") << Rect(2, 2, 6, 5) << frame;
    QTest::newRow("one column") << Rect(3, 1, 4, 4) << box(3, 1, 4, 4);
    QTest::newRow("empty") << Rect(3, 3, 3, 8) << PixelSet {};
    // Rect(-3, 18, 2, 25) clips to columns 0..1 and rows 18..19. What shows is the top edge at row
    // 18 (x 0 and 1) and the right edge at column 1 (rows 18 and 19); the left and bottom edges
    // are off the sheet.
    QTest::newRow("partly outside") << Rect(-3, 18, 2, 25) << points({ { 0, 18 }, { 1, 18 }, { 1, 19 } });
}

void TestCanvas::frameRectDrawsTheInsideEdge()
{
    QFETCH(TRect, rect);
    QFETCH(PixelSet, expected);
    Sheet sheet;
    sheet.canvas().Brush.Color = clBlue;
    // FrameRect draws in the brush colour, not the pen's.
    sheet.canvas().FrameRect(rect);
    QCOMPARE(sheet.drawn(), expected);
    QCOMPARE(sheet.pixelsOf(clBlue), expected);
}

void TestCanvas::rectangleOutlineAndInterior()
{
    Sheet sheet;
    TCanvas& c = sheet.canvas();
    c.Pen.Color = clBlack;
    c.Brush.Color = clYellow;
    // The corners are reordered to 2..6 x 1..5. That gives a 5 x 5 square: a 16-pixel black ring
    // around a 3 x 3 yellow interior.
    c.Rectangle(7, 6, 2, 1); // corners in either order
    PixelSet outline = box(2, 1, 7, 6);
    const PixelSet inside = box(3, 2, 6, 5);
    for (const auto& p : inside)
        outline.erase(p);
    QCOMPARE(sheet.pixelsOf(clBlack), outline);
    QCOMPARE(sheet.pixelsOf(clYellow), inside);

    // With a clear brush only the pen outline is drawn. Of the 5 x 3 box at 10..14 x 10..12, the
    // interior row 11, columns 11..13, stays background.
    c.Brush.Style = TBrushStyle::bsClear;
    c.Pen.Color = clRed;
    c.Rectangle(10, 10, 15, 13);
    PixelSet hollow = box(10, 10, 15, 13);
    hollow.erase({ 11, 11 });
    hollow.erase({ 12, 11 });
    hollow.erase({ 13, 11 });
    QCOMPARE(sheet.pixelsOf(clRed), hollow);
    QCOMPARE(sheet.at(12, 11), background);

    Sheet flat;
    // A zero-width rectangle draws nothing, not even its outline.
    flat.canvas().Rectangle(3, 3, 3, 10);
    QVERIFY(flat.drawn().empty());
}

void TestCanvas::ellipseIsInscribedAndSymmetric_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // The exact count pins the rasteriser's output. Small cases fill their whole box (1, 4, 9); 4
    // x 4 loses the 4 corners, giving 12.
    QTest::addColumn<int>("pixels"); // pixels drawn, pinned
    QTest::newRow("1 x 1") << 1 << 1 << 1;
    QTest::newRow("2 x 2") << 2 << 2 << 4;
    QTest::newRow("3 x 3") << 3 << 3 << 9;
    QTest::newRow("4 x 4") << 4 << 4 << 12;
    QTest::newRow("5 x 3") << 5 << 3 << 11;
    QTest::newRow("16 x 16") << 16 << 16 << 208;
    QTest::newRow("17 x 9") << 17 << 9 << 121;
}

void TestCanvas::ellipseIsInscribedAndSymmetric()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, pixels);
    Sheet sheet(30, 30);
    // Pen and brush share one colour, so outline and fill together form the drawn set.
    sheet.canvas().Pen.Color = sheet.canvas().Brush.Color = clGreen;
    sheet.canvas().Ellipse(3, 4, 3 + w, 4 + h);
    const PixelSet drawn = sheet.drawn();
    QCOMPARE(static_cast<int>(drawn.size()), pixels);
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const auto& [x, y] : drawn) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        // Mirroring maps column x to 2 * 3 + w - 1 - x; for w = 5, column 3 pairs with 7 and 4
        // with 6.
        QVERIFY(drawn.count({ 3 + 3 + w - 1 - x, y })); // mirrored left to right
        QVERIFY(drawn.count({ x, 4 + 4 + h - 1 - y })); // and top to bottom
    }
    // The drawn pixels must reach every edge of the rect and none beyond it, so the ellipse is
    // inscribed exactly.
    QCOMPARE(minX, 3);
    QCOMPARE(maxX, 3 + w - 1);
    QCOMPARE(minY, 4);
    QCOMPARE(maxY, 4 + h - 1);
}

void TestCanvas::ellipseOutlineInPenColour()
{
    Sheet sheet(30, 30);
    TCanvas& c = sheet.canvas();
    c.Pen.Color = clBlack;
    c.Brush.Color = clWhite;
    c.Ellipse(2, 2, 22, 14);
    const PixelSet outline = sheet.pixelsOf(clBlack);
    const PixelSet inside = sheet.pixelsOf(clWhite);
    QVERIFY(!inside.empty());
    // Every inside pixel has all four neighbours drawn; every outline pixel touches the outside.
    for (const auto& [x, y] : inside)
        for (const auto& n : { std::pair { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } })
            QVERIFY(sheet.at(n.first, n.second) != background);
    for (const auto& [x, y] : outline) {
        bool touches = false;
        for (const auto& n : { std::pair { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } })
            touches = touches || sheet.at(n.first, n.second) == background;
        QVERIFY2(touches, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    // The rect spans columns 2..21 and rows 2..13. The outline must reach the sides at row 7 and
    // the top and bottom at column 11.
    QVERIFY(
        outline.count({ 2, 7 }) && outline.count({ 21, 7 }) && outline.count({ 11, 2 }) && outline.count({ 11, 13 }));
}

void TestCanvas::linesLeaveOutTheirEndPoint_data()
{
    QTest::addColumn<TPoint>("from");
    QTest::addColumn<TPoint>("to");
    QTest::addColumn<PixelSet>("expected");
    QTest::newRow("rightwards") << TPoint { 1, 2 } << TPoint { 5, 2 }
                                << points({ { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 } });
    QTest::newRow("leftwards") << TPoint { 5, 2 } << TPoint { 1, 2 }
                               << points({ { 5, 2 }, { 4, 2 }, { 3, 2 }, { 2, 2 } });
    QTest::newRow("upwards") << TPoint { 3, 4 } << TPoint { 3, 1 } << points({ { 3, 4 }, { 3, 3 }, { 3, 2 } });
    // A line excludes its end point: (0,0) to (3,3) sets 3 pixels, not 4.
    QTest::newRow("diagonal") << TPoint { 0, 0 } << TPoint { 3, 3 } << points({ { 0, 0 }, { 1, 1 }, { 2, 2 } });
    QTest::newRow("shallow") << TPoint { 0, 0 } << TPoint { 4, 2 }
                             << points({ { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 } });
    QTest::newRow("steep backwards") << TPoint { 2, 4 } << TPoint { 0, 0 }
                                     << points({ { 2, 4 }, { 1, 3 }, { 1, 2 }, { 0, 1 } });
    // A zero-length line sets nothing.
    QTest::newRow("zero length") << TPoint { 3, 3 } << TPoint { 3, 3 } << PixelSet {};
    // The only visible point is the end point (0,1), which is left out, so nothing is drawn.
    QTest::newRow("from outside to the edge") << TPoint { -3, 1 } << TPoint { 0, 1 } << PixelSet {};
    QTest::newRow("into the image") << TPoint { -2, 1 } << TPoint { 2, 1 } << points({ { 0, 1 }, { 1, 1 } });
    // The end point (20,19) is excluded and off the sheet anyway, so the whole bottom row is set.
    QTest::newRow("full width at the bottom") << TPoint { 0, 19 } << TPoint { 20, 19 } << box(0, 19, 20, 20);
}

void TestCanvas::linesLeaveOutTheirEndPoint()
{
    QFETCH(TPoint, from);
    QFETCH(TPoint, to);
    QFETCH(PixelSet, expected);
    Sheet sheet;
    sheet.canvas().Pen.Color = clNavy;
    sheet.canvas().MoveTo(from.X, from.Y);
    sheet.canvas().LineTo(to.X, to.Y);
    QCOMPARE(sheet.drawn(), expected);
    QCOMPARE(sheet.pixelsOf(clNavy), expected);
    // The pen position ends at the target, even when the line was clipped or had zero length.
    QCOMPARE(sheet.canvas().PenPos(), to);
}

void TestCanvas::polylineJoinsPointsWithoutTheLast()
{
    Sheet sheet;
    // Polyline starts at its first point, not at the pen position, and leaves the pen where it
    // was.
    sheet.canvas().MoveTo(15, 15);
    // The diamond closes on its first point. Only the repeated last point is left out, and (4,1)
    // is drawn as the start, giving 12 pixels.
    const std::array<TPoint, 5> diamond = { { { 4, 1 }, { 7, 4 }, { 4, 7 }, { 1, 4 }, { 4, 1 } } };
    sheet.canvas().Polyline(diamond);
    const PixelSet expected = points({ { 4, 1 }, { 5, 2 }, { 6, 3 }, { 7, 4 }, { 6, 5 }, { 5, 6 }, { 4, 7 }, { 3, 6 },
        { 2, 5 }, { 1, 4 }, { 2, 3 }, { 3, 2 } });
    QCOMPARE(sheet.drawn(), expected);
    QCOMPARE(sheet.canvas().PenPos(), (TPoint { 15, 15 }));

    Sheet open;
    const std::array<TPoint, 3> corner = { { { 1, 1 }, { 4, 1 }, { 4, 3 } } };
    open.canvas().Polyline(corner);
    // The open corner omits its final point (4,3).
    QCOMPARE(open.drawn(), points({ { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 4, 2 } }));
}

void TestCanvas::farAwayCoordinatesAreClipped()
{
    Sheet sheet;
    TCanvas& c = sheet.canvas();
    c.MoveTo(INT32_MIN, 5);
    c.LineTo(INT32_MAX, 5);
    // A line across the whole 32-bit range clips to exactly row 5.
    QCOMPARE(sheet.drawn(), box(0, 5, 20, 6));

    Sheet diagonal;
    diagonal.canvas().MoveTo(-1000000000, -1000000000);
    diagonal.canvas().LineTo(1000000000, 1000000000);
    PixelSet main;
    for (int i = 0; i < 20; ++i)
        main.insert({ i, i });
    // Clipping keeps the slope exact: a diagonal from a billion pixels out hits each of
    // (0,0)..(19,19) and nothing else.
    QCOMPARE(diagonal.drawn(), main);

    Sheet shapes;
    shapes.canvas().Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    shapes.canvas().Rectangle(INT32_MIN, -5, INT32_MAX, 3);
    shapes.canvas().TextOut(INT32_MAX, INT32_MAX, QStringLiteral("far"));
    shapes.canvas().TextOut(INT32_MIN, 0, QStringLiteral("far"));
    const std::array<TPoint, 3> far = { { { INT32_MIN, INT32_MIN }, { INT32_MAX, 0 }, { 0, INT32_MAX } } };
    shapes.canvas().Polyline(far);
    // The huge ellipse alone covers the sheet, so 400 = 20 x 20 means every pixel is drawn. The
    // text and polyline calls at the extremes must run through without wrapping into stray output.
    QCOMPARE(static_cast<int>(shapes.drawn().size()), 400);
}

void TestCanvas::widePenStampsSquares()
{
    Sheet sheet;
    sheet.canvas().Pen.Width = 3;
    sheet.canvas().MoveTo(5, 5);
    sheet.canvas().LineTo(9, 5);
    // A width-3 pen stamps a 3 x 3 square centred on each pixel from (5,5) to (8,5), covering
    // columns 4..9 and rows 4..6.
    QCOMPARE(sheet.drawn(), box(4, 4, 10, 7));

    Sheet frame;
    frame.canvas().Pen.Width = 2;
    frame.canvas().Pen.Color = clRed;
    frame.canvas().Brush.Color = clWhite;
    frame.canvas().Rectangle(0, 0, 8, 8);
    QCOMPARE(frame.pixelsOf(clWhite), box(2, 2, 6, 6));
    // A width-2 pen on the 8 x 8 square leaves a 4 x 4 white interior, 16 pixels, so the red ring
    // is 64 - 16 = 48 pixels, two thick.
    QCOMPARE(static_cast<int>(frame.pixelsOf(clRed).size()), 64 - 16);
}

void TestCanvas::pixelsOutsideReadAsInvalid()
{
    Sheet sheet;
    sheet.canvas().SetPixels(3, 4, 0x123456);
    // Writes outside the image are ignored, and reads outside it return 0xFFFFFFFF.
    sheet.canvas().SetPixels(-1, 4, clRed);
    sheet.canvas().SetPixels(20, 4, clRed);
    QCOMPARE(sheet.canvas().Pixels(3, 4), TColor { 0x123456 });
    QCOMPARE(sheet.drawn(), points({ { 3, 4 } }));
    QCOMPARE(sheet.canvas().Pixels(-1, 0), TColor { 0xFFFFFFFF });
    QCOMPARE(sheet.canvas().Pixels(0, 20), TColor { 0xFFFFFFFF });
}

void TestCanvas::originShiftsEveryOperation()
{
    Sheet sheet;
    TCanvas& c = sheet.canvas();
    // Canvas point (10,100) becomes image pixel (0,0), and the clip rect moves with it to 10..30 x
    // 100..120.
    c.SetOrigin(10, 100);
    QCOMPARE(c.ClipRect(), Rect(10, 100, 30, 120));
    c.Brush.Color = clRed;
    c.FillRect(Rect(10, 100, 12, 101));
    c.MoveTo(12, 105);
    c.LineTo(15, 105);
    c.SetPixels(29, 119, clBlue);
    QCOMPARE(sheet.pixelsOf(clRed), box(0, 0, 2, 1));
    // The line from 12 to 15 on canvas row 105 lands on image columns 2..4 of row 5, in the
    // default black pen.
    QCOMPARE(sheet.pixelsOf(clBlack), box(2, 5, 5, 6));
    QCOMPARE(c.Pixels(29, 119), clBlue);
    // Canvas (29,119) is image (19,19): the origin applies to Pixels and SetPixels too.
    QCOMPARE(sheet.bitmap.image().pixel(19, 19), qRgb(0, 0, 255));
}

void TestCanvas::fontSizeIsInPointsAt96Dpi()
{
    TFont font;
    font.Name = QStringLiteral("arial");
    // Pixel size is points * 96 / 72, rounded: 8 pt gives 10.67, so 11; 9 pt gives 12; 12 pt gives
    // 16.
    for (const auto& [points, pixels] : { std::pair { 8, 11 }, { 9, 12 }, { 12, 16 } }) {
        font.Size = points;
        QCOMPARE(font.toQFont().pixelSize(), pixels);
    }
    // Expects the Arial family to resolve through Qt's font substitution to Liberation Sans.
    QCOMPARE(QFontInfo(font.toQFont()).family(), QStringLiteral("Liberation Sans"));
    // Spelled in lower case, the family is the same font to Qt, so its substitutes are
    // looked up once for both spellings.
    TFont usual = font;
    usual.Name = QStringLiteral("Arial");
    QCOMPARE(font.toQFont(), usual.toQFont());

    Sheet sheet;
    sheet.canvas().Font = font;
    sheet.canvas().Font.Size = 9;
    const int h9 = sheet.canvas().TextHeight(QStringLiteral("Ag"));
    sheet.canvas().Font.Size = 18;
    // Doubling the size from 9 to 18 points must grow the text height by more than half.
    QVERIFY(sheet.canvas().TextHeight(QStringLiteral("Ag")) > h9 * 3 / 2);
    QVERIFY(h9 >= 12 && h9 <= 16);
}

void TestCanvas::textBackgroundOpaqueOrTransparent()
{
    const QString text = QStringLiteral("Ag");
    Sheet opaque(40, 30);
    TCanvas& c = opaque.canvas();
    c.Font.Color = clBlack;
    c.Brush.Color = clYellow;
    c.TextOut(3, 4, text);
    const int w = c.TextWidth(text), h = c.TextHeight(text);
    PixelSet cell = box(3, 4, 3 + w, 4 + h);
    // An opaque background fills exactly the text cell, TextWidth x TextHeight from (3,4).
    QCOMPARE(opaque.drawn(), cell);
    const auto glyphs = opaque.pixelsOf(clBlack);
    QVERIFY(!glyphs.empty());
    // Glyph and background pixels together make up the whole cell, so the text is drawn without
    // antialiased in-between colours.
    QCOMPARE(glyphs.size() + opaque.pixelsOf(clYellow).size(), cell.size()); // aliased: two colours only
    // TextOut moves the pen to the right end of the cell, on the same y.
    QCOMPARE(c.PenPos(), (TPoint { 3 + w, 4 }));

    Sheet transparent(40, 30);
    transparent.canvas().TextBackground = TTextBackground::Transparent;
    transparent.canvas().Font.Color = clBlack;
    transparent.canvas().TextOut(3, 4, text);
    // A transparent background sets only the glyph pixels, the same ones the opaque pass drew in
    // black.
    QCOMPARE(transparent.drawn(), glyphs);
}

void TestCanvas::textSetsThePixelsThePainterSets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QPoint>("at");
    // The text carries Polish accented capitals and descenders, so marks above and tails below the
    // line are compared too.
    const QString tag = QStringLiteral("JAKOŚĆ: 97,78% gjy");
    QTest::newRow("plain") << tag << false << false << QPoint(4, 3);
    QTest::newRow("bold, same text") << tag << true << false << QPoint(4, 3);
    QTest::newRow("underlined") << tag << false << true << QPoint(4, 3);
    // At (-13, -6) and at (150, 22) the text runs off the 200 x 30 image, testing clipped glyphs.
    QTest::newRow("cut at the top left") << tag << true << false << QPoint(-13, -6);
    QTest::newRow("cut at the bottom right") << tag << false << true << QPoint(150, 22);
}

// The canvas draws a text by a painter the first time and from the pixels it kept after
// that (here the second colour); either way, in any colour and place, it must be what a
// painter draws.
void TestCanvas::textSetsThePixelsThePainterSets()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(QPoint, at);
    TFont font;
    font.Size = 9;
    font.Bold = bold;
    font.Underline = underline;
    for (const TColor colour : { clBlack, clRed }) {
        QImage expected(200, 30, QImage::Format_RGB32);
        expected.fill(toQRgb(background));
        {
            QPainter painter(&expected);
            painter.setFont(font.toQFont());
            painter.setPen(QColor(toQRgb(colour)));
            // QPainter::drawText takes the baseline, so the ascent is added to match TextOut's
            // top-left position.
            painter.drawText(at + QPoint(0, QFontMetrics(font.toQFont()).ascent()), text);
        }
        const QImage drawn = drawnOn(
            [&](TCanvas& c) {
                c.Font = font;
                c.Font.Color = colour;
                c.TextBackground = TTextBackground::Transparent;
                c.TextOut(at.x(), at.y(), text);
            },
            200, 30);
        // The drawing must change the image; a row whose text fell wholly outside would otherwise
        // prove nothing.
        QVERIFY(drawn != drawnOn([](TCanvas&) {}, 200, 30));
        QCOMPARE(drawn, expected);
    }
}

void TestCanvas::changesInABatchAreAnnouncedOnce()
{
    Sheet sheet;
    int announced = 0;
    // The handler counts each announcement of a change.
    sheet.canvas().SetOnChange([&] { ++announced; });
    {
        const TCanvas::ChangeBatch outer(sheet.canvas());
        {
            const TCanvas::ChangeBatch inner(sheet.canvas());
            sheet.canvas().FillRect(Rect(1, 1, 4, 4));
            sheet.canvas().TextOut(2, 2, QStringLiteral("x"));
        }
        // Nested batches hold announcements until the outermost batch ends.
        QCOMPARE(announced, 0);
        sheet.canvas().SetPixels(0, 0, clRed);
    }
    // Several changes across both batches yield a single announcement.
    QCOMPARE(announced, 1);
    {
        const TCanvas::ChangeBatch nothingDrawn(sheet.canvas());
    }
    // A batch in which nothing was drawn announces nothing.
    QCOMPARE(announced, 1);
    sheet.canvas().SetPixels(0, 0, clRed);
    // Outside any batch, each change announces at once.
    QCOMPARE(announced, 2);
}

void TestCanvas::stretchDrawCopiesOneToOneOrScales()
{
    QImage source(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(10 * x, 20 * y, 7));
    Sheet sheet;
    // A 3 x 2 source into a 3 x 2 rect copies one to one. Image (6,6) is source (2,1), which is
    // RGB(20, 20, 7).
    sheet.canvas().StretchDraw(Rect(4, 5, 7, 7), source);
    QCOMPARE(sheet.drawn(), box(4, 5, 7, 7));
    QCOMPARE(sheet.at(6, 6), RGB(20, 20, 7));

    Sheet clipped;
    // Only the source pixel at (2,0) lands inside, at image (0,19), giving RGB(20, 0, 7).
    clipped.canvas().StretchDraw(Rect(-2, 19, 1, 21), source);
    QCOMPARE(clipped.drawn(), points({ { 0, 19 } }));
    QCOMPARE(clipped.at(0, 19), RGB(20, 0, 7));

    QImage plain(5, 5, QImage::Format_RGB32);
    plain.fill(qRgb(0, 0, 200));
    Sheet scaled;
    scaled.canvas().StretchDraw(Rect(2, 3, 17, 9), plain);
    // A 5 x 5 plain image stretched to 15 x 6 covers every pixel of the rect, with no gap or blend
    // at the edges.
    QCOMPARE(scaled.drawn(), box(2, 3, 17, 9));
    QCOMPARE(scaled.pixelsOf(RGB(0, 0, 200)), box(2, 3, 17, 9));

    Sheet huge;
    // Extreme coordinates clip to the full sheet without overflow.
    huge.canvas().StretchDraw(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), plain);
    QCOMPARE(huge.pixelsOf(RGB(0, 0, 200)), box(0, 0, 20, 20));
}

void TestCanvas::bitmapKeepsContentAndOffers24BitRows()
{
    TBitmap bitmap;
    QCOMPARE(bitmap.Width(), 0);
    bitmap.SetSize(3, 2);
    // A new size is filled white.
    QCOMPARE(bitmap.Canvas().Pixels(2, 1), clWhite);
    bitmap.Canvas().SetPixels(1, 1, RGB(1, 2, 3));
    // Widening keeps existing pixels and fills the new columns white.
    bitmap.SetWidth(5);
    QCOMPARE(bitmap.Canvas().Pixels(1, 1), RGB(1, 2, 3));
    QCOMPARE(bitmap.Canvas().Pixels(4, 1), clWhite);
    QCOMPARE(bitmap.Canvas().ClipRect(), Rect(0, 0, 5, 2));

    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const std::uint8_t* row = bitmap.ScanLine(1);
    // 24-bit rows store blue, green, red. Pixel 1's bytes 3..5 hold 3, 2, 1 for RGB(1, 2, 3).
    QCOMPARE((std::array<int, 3> { row[3], row[4], row[5] }), (std::array<int, 3> { 3, 2, 1 }));
    bitmap.Canvas().SetPixels(0, 0, RGB(9, 8, 7));
    // ScanLine reflects later canvas writes: byte 0 of row 0 is the blue 7.
    QCOMPARE(int(bitmap.ScanLine(0)[0]), 7);
    // Rows outside 0..Height-1 throw EInvalidGraphic rather than returning a pointer.
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, bitmap.ScanLine(2));
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, bitmap.ScanLine(-1));

    // A negative side counts as 0; the other side is kept.
    bitmap.SetSize(-4, 7);
    QCOMPARE(bitmap.Width(), 0);
    QCOMPARE(bitmap.Height(), 7);
}

void TestCanvas::picturesThatAreNotPicturesFailToLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    const QString png = dir.filePath(QStringLiteral("really-png.jpg"));
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QVERIFY(small.save(png, "PNG"));

    // The cases are a text file, a real PNG under a .jpg name, a missing file and a directory.
    // Each must throw, leave the JPEG empty and leave the bitmap at its earlier 2 x 2.
    for (const QString& path : { text, png, dir.filePath(QStringLiteral("missing.jpg")), dir.path() }) {
        TJPEGImage jpeg;
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, jpeg.LoadFromFile(path));
        QVERIFY(jpeg.Empty());
        TBitmap bmp;
        bmp.SetSize(2, 2);
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, bmp.LoadFromFile(path));
        QCOMPARE(bmp.Width(), 2);
    }
    try {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(text);
    } catch (const EInvalidGraphic& e) {
        // The error message names the file that failed.
        QVERIFY(e.message().contains(text));
    }
}

void TestCanvas::pictureControlCreatesAWhitePictureOfItsSize()
{
    TImage control;
    control.resize(30, 12);
    // No picture exists until the canvas is first asked for.
    QVERIFY(!control.Picture());
    TCanvas& c = control.Canvas();
    QVERIFY(control.Picture());
    QCOMPARE(control.Picture()->Width(), 30);
    QCOMPARE(control.Picture()->Height(), 12);
    QCOMPARE(c.Pen.Color, clBlack);
    QCOMPARE(c.Pen.Width, 1);
    QCOMPARE(c.Brush.Color, clWhite);
    QCOMPARE(c.Brush.Style, TBrushStyle::bsSolid);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x)
            QCOMPARE(c.Pixels(x, y), clWhite);

    // Only the first request sizes the picture; later resizes leave it and its canvas as they are.
    control.resize(50, 50); // the picture keeps its size, as it has one already
    QCOMPARE(&control.Canvas(), &c);
    QCOMPARE(control.Picture()->Width(), 30);

    // As in the chart renderer: a black top and left edge at column and row 1, and white
    // everywhere else.
    c.Rectangle(1, 1, 1300, 1300);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    const QImage shown = control.grab().toImage();
    QCOMPARE(QColor(shown.pixel(1, 5)), QColor(Qt::black));
    QCOMPARE(QColor(shown.pixel(5, 5)), QColor(Qt::white));
}

void TestCanvas::pictureControlDrawsAgainWhenScaled()
{
    TImage control;
    control.resize(20, 10);
    // Red on the picture, blue where the control draws it again through a painter.
    control.Draw([](TCanvas& c) {
        // DrawsOnPainter tells the two passes apart: red when drawn on the picture, blue when the
        // control replays the drawing for a scaled paint.
        c.Brush.Color = c.DrawsOnPainter() ? clBlue : clRed;
        c.FillRect(Rect(2, 2, 20, 10));
    });
    QVERIFY(control.KeepsDrawing());
    const auto shown = [&control](double scale) {
        QImage image((QSizeF(control.size()) * scale).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::green);
        control.render(&image);
        return image;
    };
    // At scale 1 the picture's own pixels are shown.
    QCOMPARE(QColor(shown(1).pixel(5, 5)), QColor(Qt::red));
    for (const double scale : { 1.25, 2.0 }) {
        const QImage scaled = shown(scale);
        // Image (10,10) is logical (8,8) at scale 1.25 and (5,5) at scale 2, both inside the fill,
        // so the replayed blue shows.
        QCOMPARE(QColor(scaled.pixel(10, 10)), QColor(Qt::blue));
        // Outside the drawing's shapes, the white of a fresh picture.
        QCOMPARE(QColor(scaled.pixel(1, 1)), QColor(Qt::white));
    }

    // Drawn on in any other way, the picture's pixels show at every scale.
    control.Canvas().SetPixels(0, 0, clBlack);
    // Any other drawing on the canvas ends the replay, so the control no longer keeps the drawing.
    QVERIFY(!control.KeepsDrawing());
    QCOMPARE(QColor(shown(2).pixel(10, 10)), QColor(Qt::red));
}

// The cases are: a fitting picture arrives, none arrives, one of the wrong size arrives, or the
// control already had a picture.
enum class Elsewhere { Drawn, Nothing, OtherSize, AfterAPicture };
Q_DECLARE_METATYPE(Elsewhere)

void TestCanvas::pictureControlTakesAPictureDrawnElsewhere_data()
{
    QTest::addColumn<Elsewhere>("elsewhere");
    QTest::newRow("picture of the control's size") << Elsewhere::Drawn;
    QTest::newRow("no picture came") << Elsewhere::Nothing;
    QTest::newRow("picture of another size") << Elsewhere::OtherSize;
    QTest::newRow("control has a picture already") << Elsewhere::AfterAPicture;
}

// A picture drawn on another thread is what the control shows and hands out, canvas and
// all, as if Draw had drawn it there; without a fitting one, the control draws itself.
void TestCanvas::pictureControlTakesAPictureDrawnElsewhere()
{
    QFETCH(Elsewhere, elsewhere);
    const TImage::Drawing drawing = [](TCanvas& c) {
        c.Brush.Color = clRed;
        c.FillRect(Rect(2, 2, 12, 6));
        c.Font.Size = 8;
        c.TextOut(3, 2, QStringLiteral("Ab"));
        c.Brush.Color = clBlue;
        c.MoveTo(1, 9);
    };
    const QSize size(40, 16);
    // Drawn elsewhere, the picture is marked so that it shows where it is taken.
    std::future<std::unique_ptr<TBitmap>> picture = std::async(std::launch::async, [&] {
        if (elsewhere == Elsewhere::Nothing)
            return std::unique_ptr<TBitmap>();
        auto drawn = std::make_unique<TBitmap>();
        // In the OtherSize case the picture is one column too wide, so it must not be taken.
        drawn->SetSize(size.width() + (elsewhere == Elsewhere::OtherSize), size.height());
        drawing(drawn->Canvas());
        // clLime is the same colour as Qt::green, so a green (0,0) shows the thread's picture was
        // the one taken.
        drawn->Canvas().SetPixels(0, 0, clLime);
        return drawn;
    });
    TImage expected;
    expected.resize(size);
    TImage control;
    control.resize(size);
    // Both controls get a picture first, so DrawReady meets a control that already has one.
    if (elsewhere == Elsewhere::AfterAPicture) {
        expected.Draw(drawing);
        control.Draw(drawing);
    }
    expected.Draw(drawing);
    // The control is handed both the future and the drawing; whichever path it takes, it keeps the
    // drawing.
    control.DrawReady(std::move(picture), drawing);
    QVERIFY(control.KeepsDrawing());
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));

    QImage want = expected.Picture()->image();
    if (elsewhere == Elsewhere::Drawn)
        want.setPixel(0, 0, QColor(Qt::green).rgb());
    QCOMPARE(control.Picture()->image(), want);
    // The grab is converted to the picture's format so the two images compare pixel by pixel.
    QCOMPARE(control.grab().toImage().convertToFormat(want.format()), want);
    // The canvas goes on from where the drawing left it.
    QCOMPARE(control.Canvas().Brush.Color, clBlue);
    QCOMPARE(control.Canvas().PenPos(), TPoint(1, 9));
}

// Counts the paints a widget gets.
class PaintCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// The picture taken at the first paint is shown by that paint: the control (and all that
// lies above it in a window) is not painted a second time for it.
void TestCanvas::pictureControlPaintsATakenPictureOnce()
{
    const TImage::Drawing drawing = [](TCanvas& c) {
        c.Brush.Color = clRed;
        c.FillRect(Rect(2, 2, 12, 6));
    };
    auto drawn = std::make_unique<TBitmap>();
    drawn->SetSize(40, 16);
    drawing(drawn->Canvas());
    std::promise<std::unique_ptr<TBitmap>> picture;
    // The promise is fulfilled before showing, so the picture is ready at the first paint.
    picture.set_value(std::move(drawn));
    TImage control;
    control.resize(40, 16);
    control.DrawReady(picture.get_future(), drawing);
    PaintCount count;
    control.installEventFilter(&count);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    // Waits for the first paint, then a further 100 ms so that a second paint, if any, would be
    // counted.
    QTRY_COMPARE(count.paints, 1);
    QTest::qWait(100);
    QCOMPARE(count.paints, 1);
    QCOMPARE(QColor(control.grab().toImage().pixel(5, 4)), QColor(Qt::red));
}

void TestCanvas::painterCanvasCoversTheSamePixels_data()
{
    QTest::addColumn<Drawing>("draw");
    const auto row = [](const char* name, Drawing d) { QTest::newRow(name) << d; };
    row("fill, frame and inverted rectangles", [](TCanvas& c) {
        c.Brush.Color = clRed;
        c.FillRect(Rect(2, 3, 15, 9));
        // This rect is inverted, so it must draw nothing on either path.
        c.FillRect(Rect(30, 20, 25, 10));
        c.Brush.Color = clBlack;
        c.FrameRect(Rect(4, 12, 37, 28));
    });
    row("rectangle with a wide pen", [](TCanvas& c) {
        c.Pen.Width = 3;
        c.Pen.Color = clBlue;
        c.Brush.Color = clLime;
        c.Rectangle(3, 2, 30, 25);
    });
    row("lines without their end point", [](TCanvas& c) {
        c.Pen.Color = clBlack;
        c.MoveTo(2, 5);
        c.LineTo(35, 5);
        c.LineTo(35, 27);
        c.Pen.Width = 4;
        c.Pen.Color = clRed;
        c.LineTo(6, 27);
        c.LineTo(6, 12);
    });
    row("pixels, outside the area and beyond 32 bits", [](TCanvas& c) {
        c.SetPixels(0, 0, clRed);
        c.SetPixels(39, 29, clBlue);
        c.SetPixels(40, 10, clRed);
        c.Brush.Color = clYellow;
        // A fill from INT32_MIN checks that the painter path clips as the raster path does.
        c.FillRect(Rect(INT32_MIN, 14, INT32_MAX, 16));
    });
    row("origin", [](TCanvas& c) {
        c.SetOrigin(-5, 7);
        c.Brush.Color = clTeal;
        c.FillRect(Rect(-5, 7, 0, 12));
        c.Brush.Color = clBlack;
        c.FrameRect(c.ClipRect());
    });
}

void TestCanvas::painterCanvasCoversTheSamePixels()
{
    QFETCH(Drawing, draw);
    const QImage raster = drawnOn(draw, 40, 30);
    // At scale 1 the painter canvas must match the image canvas pixel for pixel.
    QCOMPARE(drawnOn(draw, 40, 30, 1), raster);
    // Scaled, every logical pixel becomes a sharp block: no blurred edge anywhere.
    QCOMPARE(drawnOn(draw, 40, 30, 3), raster.scaled(120, 90, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void TestCanvas::painterTextKeepsToItsCell_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::newRow("a chart's tag") << 9 << false << QStringLiteral("WYKORZYSTANIE: 83,33%");
    QTest::newRow("capitals with marks") << 9 << false << QStringLiteral("DOSTĘPNOŚĆ: 83,72%");
    QTest::newRow("small") << 8 << false << QStringLiteral("czas zamówiony 08:00:00");
    QTest::newRow("bold and large") << 12 << true << QStringLiteral("OEE: 68,22% WWWWMMMM");
}

// The layout gives a text the cell of its width on screen; drawn through a painter at any
// scale, its glyphs end inside that cell.
void TestCanvas::painterTextKeepsToItsCell()
{
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    int cell = 0;
    const auto draw = [&](TCanvas& c) {
        c.Font.Size = size;
        c.Font.Bold = bold;
        c.TextBackground = TTextBackground::Transparent;
        c.TextOut(2, 2, text);
        // The cell width is taken from the canvas in the same call, in logical pixels, whatever
        // the painter's scale.
        cell = c.TextWidth(text);
    };
    for (const int scale : { 1, 2, 3 }) {
        const QImage image = drawnOn(draw, 300, 30, scale);
        // Holds the rightmost inked column in image pixels, or -1 while nothing has been found.
        int inked = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != toQRgb(background))
                    inked = std::max(inked, x);
        QVERIFY(inked > 0);
        // The last column of the cell, and one for an antialiased edge.
        QVERIFY2(inked <= (2 + cell) * scale,
            qPrintable(
                QStringLiteral("scale %1: ink to %2, cell to %3").arg(scale).arg(inked).arg((2 + cell) * scale - 1)));
    }
}

// Builds the application object and runs every private slot in declaration order, each data-driven
// one once per row.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
