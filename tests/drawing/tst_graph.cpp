/*
 * Runs Qt Test cases against TmyGraph's colour helpers, gradient drawing, greyscale conversion,
 * thumbnail placement and picture-file check. Most drawing cases paint onto a Sheet, which is a
 * bitmap pre-filled with a colour that no gradient under test produces. Any pixel still in that
 * colour inside the target was left unpainted, and any other colour outside the target is paint
 * that spilled. Each `_data` function builds the rows that its case reads with QFETCH or QTEST,
 * and allStyles with addStyleColumn gives every gradient style a row of its own. File cases write
 * into one temporary directory owned by the test object, which lasts for the whole run.
 */
#include "platform/Errors.h"
#include "platform/Random.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/JpegImage.h"
#include "platform/gui/PictureControl.h"
#include "util/TmyGraph.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <set>
#include <vector>

using namespace platform;

// QFETCH and QTest columns of these types compile only once they are registered as metatypes.
Q_DECLARE_METATYPE(TGradientStyle)
Q_DECLARE_METATYPE(TRect)

namespace {

constexpr TColor background = 0x00FF00FF; // magenta: no gradient under test uses it

// A canvas cleared to the background colour, read back in the image's own pixels.
struct Sheet {
    // Owned by the sheet, and the source of every pixel read back through at().
    TBitmap bitmap;
    // Fills the whole clip rectangle with the background, then resets the brush to white so that
    // later drawing does not start with a magenta brush.
    Sheet(int w, int h)
    {
        bitmap.SetSize(w, h);
        canvas().Brush.Color = background;
        canvas().FillRect(canvas().ClipRect());
        canvas().Brush.Color = clWhite;
    }
    TCanvas& canvas() { return bitmap.Canvas(); }
    // Converts the QImage pixel back to TColor so that it can be compared directly with the
    // colours the gradients are given.
    TColor at(int x, int y) const { return fromQRgb(bitmap.image().pixel(x, y)); }
    // Pixels of the given colour inside r, and pixels drawn outside r.
    int countInside(const TRect& r, TColor colour) const
    {
        // Walks r as a half-open range: Right and Bottom are excluded, so a 37 by 21 rectangle
        // checks exactly 777 pixels.
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += at(x, y) == colour;
        return n;
    }
    int drawnOutside(const TRect& r) const
    {
        // Visits every pixel of the bitmap and counts only those outside r that no longer hold the
        // background. An empty r therefore counts every drawn pixel.
        int n = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom)
                    n += at(x, y) != background;
        return n;
    }
};

const std::vector<std::pair<const char*, TGradientStyle>>& allStyles()
{
    // Each name doubles as a QTest row tag, so it must match the enumerator for failures to read
    // clearly.
    static const std::vector<std::pair<const char*, TGradientStyle>> styles = {
        { "gsHorizontal1", TGradientStyle::gsHorizontal1 },
        { "gsHorizontal2", TGradientStyle::gsHorizontal2 },
        { "gsHorizontal3", TGradientStyle::gsHorizontal3 },
        { "gsVertical1", TGradientStyle::gsVertical1 },
        { "gsVertical2", TGradientStyle::gsVertical2 },
        { "gsVertical3", TGradientStyle::gsVertical3 },
        { "gsElliptic1", TGradientStyle::gsElliptic1 },
        { "gsElliptic2", TGradientStyle::gsElliptic2 },
        { "gsElliptic3", TGradientStyle::gsElliptic3 },
        { "gsRectangle", TGradientStyle::gsRectangle },
        { "gsDiamond1", TGradientStyle::gsDiamond1 },
        { "gsDiamond2", TGradientStyle::gsDiamond2 },
        { "gsTopLeft", TGradientStyle::gsTopLeft },
        { "gsTopRight", TGradientStyle::gsTopRight },
    };
    return styles;
}

// Used by every data function whose rows differ only in the style, so one case runs once for each
// of the 14 styles.
void addStyleColumn()
{
    QTest::addColumn<TGradientStyle>("style");
    for (const auto& [name, style] : allStyles())
        QTest::newRow(name) << style;
}

// Returns an empty string when saving fails, and callers check for that before loading the file.
QString writeImageFile(const QTemporaryDir& dir, const QString& name, int w, int h, QColor colour, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

// Compares channel by channel against an absolute tolerance, which allows for JPEG compression
// drifting each channel slightly away from the colour that was written.
bool near(TColor a, QColor b, int tolerance)
{
    return std::abs(GetRValue(a) - b.red()) <= tolerance && std::abs(GetGValue(a) - b.green()) <= tolerance
        && std::abs(GetBValue(a) - b.blue()) <= tolerance;
}

} // namespace

class TestGraph : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void darkerAndLighter_data();
    void darkerAndLighter();
    void randomColourIsOneOfSix();

    void horizontalBandsRowByRow_data();
    void horizontalBandsRowByRow();
    void lastBandFillsOnlyTheRowsLeft();
    void verticalBandsColumnByColumn();
    void rectangleStyleCentreAndCorners();
    void diamondsEndWithTheCentreInColFrom_data();
    void diamondsEndWithTheCentreInColFrom();
    void mirroredStylesPutColFromOnTheirAxis();
    void equalColoursFillInEveryStyle_data();
    void equalColoursFillInEveryStyle();
    void everyStyleCoversOnlyItsRectangle_data();
    void everyStyleCoversOnlyItsRectangle();
    void onePixelAndClippedRectanglesInEveryStyle_data();
    void onePixelAndClippedRectanglesInEveryStyle();
    void emptyRectanglesFailOrDrawNothing_data();
    void emptyRectanglesFailOrDrawNothing();
    void gradientXYFramesAndLeavesAWhiteBrush();
    void gradientLeavesTheCanvasSettingsAlone();
    void everyStyleKeepsItsPixels_data();
    void everyStyleKeepsItsPixels();

    void grayScaleWeights_data();
    void grayScaleWeights();
    void thumbnailsShrinkAndCentre_data();
    void thumbnailsShrinkAndCentre();
    void thumbnailOfHeightZeroFailsBeforeDrawing();
    void bitmapKeepsItsSidesAsSet();
    void thumbnailOfZeroSidedSource();
    void fileExistAndGraph_data();
    void fileExistAndGraph();

private:
    // Kept for the life of the test object, so files written by one case stay visible to later
    // cases until the run ends.
    QTemporaryDir dir_;
};

void TestGraph::darkerAndLighter_data()
{
    QTest::addColumn<bool>("darker");
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<int>("percent");
    QTest::addColumn<TColor>("expected");
    // TColor keeps red in the low byte, so 0x00FFFF is yellow. Darkening 255 by 30 percent gives
    // 178.5, and the expected 0xB2 (178) shows that the fraction is truncated.
    QTest::newRow("darker yellow 30") << true << TColor { 0x00FFFF } << 30 << TColor { 0x00B2B2 };
    QTest::newRow("darker yellow 10") << true << TColor { 0x00FFFF } << 10 << TColor { 0x00E5E5 };
    QTest::newRow("darker lime 30") << true << TColor { 0x00FF00 } << 30 << TColor { 0x00B200 };
    QTest::newRow("darker red 30") << true << TColor { 0x0000FF } << 30 << TColor { 0x0000B2 };
    // Silver's 192 times 0.7 gives 134.4, which is 0x86.
    QTest::newRow("darker silver 30") << true << TColor { 0xC0C0C0 } << 30 << TColor { 0x868686 };
    QTest::newRow("lighter navy 50") << false << TColor { 0x800000 } << 50 << TColor { 0xC08080 };
    QTest::newRow("darker 0 unchanged") << true << TColor { 0x123456 } << 0 << TColor { 0x123456 };
    QTest::newRow("lighter 0 unchanged") << false << TColor { 0x123456 } << 0 << TColor { 0x123456 };
    QTest::newRow("darker 100 black") << true << TColor { 0x80FF17 } << 100 << TColor { 0x000000 };
    QTest::newRow("lighter 100 white") << false << TColor { 0x80FF17 } << 100 << TColor { 0xFFFFFF };
    // The high byte of the input is ignored, and only the low 24 bits come back.
    QTest::newRow("top byte dropped") << true << TColor { 0x1FFFFFFF } << 0 << TColor { 0xFFFFFF };
    QTest::newRow("darker above 100 wraps") << true << TColor { 0x000064 } << 200 << TColor { 0x00009C };
    QTest::newRow("lighter above 100 wraps") << false << TColor { 0x000000 } << 200 << TColor { 0xFEFEFE };
}

void TestGraph::darkerAndLighter()
{
    QFETCH(bool, darker);
    QFETCH(TColor, colour);
    QFETCH(int, percent);
    QFETCH(TColor, expected);
    // Darker and Lighter take an 8-bit percent, so each row's int is narrowed here before the
    // call.
    const auto p = static_cast<std::uint8_t>(percent);
    QCOMPARE(darker ? TmyGraph::Darker(colour, p) : TmyGraph::Lighter(colour, p), expected);
}

void TestGraph::randomColourIsOneOfSix()
{
    // clBtnFace resolves through the application palette, so the test points the Button role at a
    // known colour, darkens it by half, and restores the palette before any assertion can fail.
    QPalette palette = QGuiApplication::palette();
    const QPalette saved = palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(200, 100, 50));
    QGuiApplication::setPalette(palette);
    const TColor darkFace = TmyGraph::Darker(clBtnFace, 50);
    QGuiApplication::setPalette(saved);
    QCOMPARE(darkFace, RGB(100, 50, 25));

    // A fixed seed makes the 600 draws repeat from run to run. Comparing whole sets requires all
    // six colours to appear and no other colour to appear.
    RandSeed(7);
    std::set<TColor> seen;
    for (int i = 0; i < 600; ++i)
        seen.insert(TmyGraph::randomcolor());
    QCOMPARE(seen, (std::set<TColor> { 0x00FF00, 0x0000FF, 0xFF0000, 0x008000, 0x808000, 0xC0C0C0 }));
}

void TestGraph::horizontalBandsRowByRow_data()
{
    QTest::addColumn<TColor>("from");
    QTest::addColumn<TColor>("to");
    QTest::addColumn<QList<int>>("levels"); // red and green of rows 0, 1, ...
    // Each expected level equals from plus i times (to minus from) divided by the row count,
    // truncated. For row 2 that is 178 + 2*77/17 = 187.06, giving 187. The last row, at 250, never
    // reaches ColTo.
    QTest::newRow("17 rows, ordered-time bar")
        << TColor { 0x00B2B2 } << TColor { 0x00FFFF }
        << QList<int> { 178, 182, 187, 191, 196, 200, 205, 209, 214, 218, 223, 227, 232, 236, 241, 245, 250 };
    QList<int> tag;
    for (int v = 229; v <= 253; ++v)
        tag << v;
    // With 26 steps shared by 25 rows, row 24 gives 229 + 24.96, which truncates to 253.
    QTest::newRow("25 rows, value tag") << TColor { 0x00E5E5 } << TColor { 0x00FFFF } << tag;
}

void TestGraph::horizontalBandsRowByRow()
{
    QFETCH(TColor, from);
    QFETCH(TColor, to);
    QFETCH(QList<int>, levels);
    Sheet sheet(60, 40);
    // The rectangle is exactly as tall as the level list, so each row i of the gradient gets its
    // own band.
    const TRect r = Rect(7, 5, 47, 5 + static_cast<int>(levels.size()));
    TmyGraph::Gradient(sheet.canvas(), r, from, to, TGradientStyle::gsHorizontal1);
    for (int i = 0; i < levels.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(levels[i]);
        // Checks both the first and the last column, which shows that each band spans the full
        // width of the rectangle.
        QCOMPARE(sheet.at(7, 5 + i), RGB(v, v, 0));
        QCOMPARE(sheet.at(46, 5 + i), RGB(v, v, 0));
    }
    QCOMPARE(sheet.drawnOutside(r), 0);
}

void TestGraph::lastBandFillsOnlyTheRowsLeft()
{
    // S = 30 over 100 rows: bands of 3 rows, n = 33, 34 bands; band 33 is row 99 alone.
    Sheet sheet(10, 110);
    const TRect r = Rect(2, 4, 8, 104);
    TmyGraph::Gradient(sheet.canvas(), r, RGB(0, 0, 0), RGB(30, 0, 0), TGradientStyle::gsHorizontal1);
    QCOMPARE(sheet.at(2, 4 + 0), RGB(0, 0, 0));
    // Rows 6 and 8 both fall in band 2, and 2*30/33 = 1.8 truncates to 1.
    QCOMPARE(sheet.at(2, 4 + 6), RGB(1, 0, 0));
    QCOMPARE(sheet.at(2, 4 + 8), RGB(1, 0, 0));
    for (int row = 96; row <= 98; ++row)
        QCOMPARE(sheet.at(5, 4 + row), RGB(29, 0, 0));
    QCOMPARE(sheet.at(5, 4 + 99), RGB(30, 0, 0));
    QCOMPARE(sheet.drawnOutside(r), 0);
}

void TestGraph::verticalBandsColumnByColumn()
{
    Sheet sheet(30, 10);
    // The rectangle is 17 columns wide, so the levels match the 17-row horizontal case, now
    // applied across columns.
    const TRect r = Rect(3, 2, 20, 9);
    TmyGraph::Gradient(sheet.canvas(), r, 0x00B2B2, 0x00FFFF, TGradientStyle::gsVertical1);
    const QList<int> levels { 178, 182, 187, 191, 196, 200, 205, 209, 214, 218, 223, 227, 232, 236, 241, 245, 250 };
    for (int i = 0; i < levels.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(levels[i]);
        QCOMPARE(sheet.at(3 + i, 2), RGB(v, v, 0));
        QCOMPARE(sheet.at(3 + i, 8), RGB(v, v, 0));
    }
    QCOMPARE(sheet.drawnOutside(r), 0);
}

void TestGraph::rectangleStyleCentreAndCorners()
{
    Sheet sheet(120, 120);
    const TRect r = Rect(10, 10, 110, 110);
    TmyGraph::Gradient(sheet.canvas(), r, 0x0000B2, 0x0000FF, TGradientStyle::gsRectangle);
    // The centre of a 100-pixel square holds ColFrom, and the corners hold ColTo.
    QCOMPARE(sheet.at(10 + 50, 10 + 50), TColor { 0x0000B2 });
    QCOMPARE(sheet.at(10 + 0, 10 + 0), TColor { 0x0000FF });
    QCOMPARE(sheet.at(10 + 99, 10 + 0), TColor { 0x0000FF });
    QCOMPARE(sheet.at(10 + 0, 10 + 99), TColor { 0x0000FF });
    // The bottom-right corner is expected at 0xFD rather than the full ColTo of 0xFF. These exact
    // pixels are pinned here as well as by the fingerprint test.
    QCOMPARE(sheet.at(10 + 99, 10 + 99), TColor { 0x0000FD });
    // No background left inside the rectangle means every pixel of the square was painted.
    QCOMPARE(sheet.countInside(r, background), 0);
    QCOMPARE(sheet.drawnOutside(r), 0);
}

void TestGraph::diamondsEndWithTheCentreInColFrom_data()
{
    QTest::addColumn<TGradientStyle>("style");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // The sizes cover a square, the main picture's size, odd and even sides, a single pixel and a
    // narrow strip, so the centre pixel w/2, h/2 is tested for each parity.
    for (const auto& [w, h] : { std::pair { 100, 100 }, { 943, 316 }, { 7, 3 }, { 1, 1 }, { 2, 9 } }) {
        QTest::addRow("gsDiamond1 %dx%d", w, h) << TGradientStyle::gsDiamond1 << w << h;
        QTest::addRow("gsDiamond2 %dx%d", w, h) << TGradientStyle::gsDiamond2 << w << h;
    }
}

void TestGraph::diamondsEndWithTheCentreInColFrom()
{
    QFETCH(TGradientStyle, style);
    QFETCH(int, w);
    QFETCH(int, h);
    Sheet sheet(w + 4, h + 4);
    const TRect r = Rect(2, 2, 2 + w, 2 + h);
    TmyGraph::Gradient(sheet.canvas(), r, 0x102030, 0xF0E0D0, style);
    // Whatever the size, the pixel at integer-halved coordinates must come out in ColFrom.
    QCOMPARE(sheet.at(2 + w / 2, 2 + h / 2), TColor { 0x102030 });
    if (style == TGradientStyle::gsDiamond1 && w * h > 1) // the outer diamond leaves the corners in ColTo
        QCOMPARE(sheet.at(2, 2), TColor { 0xF0E0D0 });
    QCOMPARE(sheet.countInside(r, background), 0);
    QCOMPARE(sheet.drawnOutside(r), 0);
}

void TestGraph::mirroredStylesPutColFromOnTheirAxis()
{
    // gsHorizontal3 on 50 rows: n = 34, m = 16; ColFrom on row 16 and ColTo at the bottom.
    Sheet third(10, 50);
    TmyGraph::Gradient(third.canvas(), Rect(0, 0, 10, 50), RGB(0, 0, 0), RGB(0, 68, 0), TGradientStyle::gsHorizontal3);
    QCOMPARE(third.at(4, 16), RGB(0, 0, 0));
    QCOMPARE(third.at(4, 15), RGB(0, 2, 0));
    QCOMPARE(third.at(4, 17), RGB(0, 2, 0));
    QCOMPARE(third.at(4, 0), RGB(0, 32, 0)); // step 16, about half-way
    QCOMPARE(third.at(4, 49), RGB(0, 66, 0)); // step 33 of 34

    // gsVertical2 on 9 columns: ColFrom in the middle column, ColTo at both edges.
    Sheet middle(9, 3);
    TmyGraph::Gradient(middle.canvas(), Rect(0, 0, 9, 3), RGB(0, 0, 0), RGB(0, 0, 80), TGradientStyle::gsVertical2);
    QCOMPARE(middle.at(4, 1), RGB(0, 0, 0));
    QCOMPARE(middle.at(0, 1), RGB(0, 0, 80));
    QCOMPARE(middle.at(8, 1), RGB(0, 0, 80));
    // Columns two to each side of the centre column must match, which confirms that the gradient
    // is mirrored about its middle.
    QCOMPARE(middle.at(2, 1), middle.at(6, 1));
}

// Fingerprints of every style's pixels, on the main window's picture with the largest colour
// step and on a small rectangle hanging over every edge: drawing may get faster, never different.
void TestGraph::everyStyleKeepsItsPixels_data()
{
    QTest::addColumn<TGradientStyle>("style");
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QByteArray>("clipped");
    QTest::newRow("gsHorizontal1") << TGradientStyle::gsHorizontal1 << QByteArray("71a52d78f4fc65959e963a7b5a224573")
                                   << QByteArray("199e702da49f6d78d018eee5e865b791");
    QTest::newRow("gsHorizontal2") << TGradientStyle::gsHorizontal2 << QByteArray("8068dfbb584e5a619945a58df0d2f68d")
                                   << QByteArray("beb4994e0f2534b1556604d1e6996919");
    QTest::newRow("gsHorizontal3") << TGradientStyle::gsHorizontal3 << QByteArray("514fcf97bd2c604baef1714d186ec39b")
                                   << QByteArray("1382a3f047e56838f53763fe81e7284b");
    QTest::newRow("gsVertical1") << TGradientStyle::gsVertical1 << QByteArray("ad620598606e41f7e3b3104001279926")
                                 << QByteArray("b6598d6395d7721dad5630a3eeb9adcf");
    QTest::newRow("gsVertical2") << TGradientStyle::gsVertical2 << QByteArray("86a20093addbc5b4455f8734f79f1dd0")
                                 << QByteArray("38eb8d627db9c2d775429928c880aed7");
    QTest::newRow("gsVertical3") << TGradientStyle::gsVertical3 << QByteArray("93ad2d28ecd6dfecb807d0aa8894cd76")
                                 << QByteArray("95f87ea8668e9b37fc4e141e1ab6dc9e");
    QTest::newRow("gsElliptic1") << TGradientStyle::gsElliptic1 << QByteArray("007295185fd991030a81fbcd2dcc4be9")
                                 << QByteArray("a8f0bcb37f5fa167a5e461a764c04b50");
    QTest::newRow("gsElliptic2") << TGradientStyle::gsElliptic2 << QByteArray("68949eda79e9f2d71311c28ff768ea78")
                                 << QByteArray("c418f052f421eb0e2586990f0f169f9e");
    QTest::newRow("gsElliptic3") << TGradientStyle::gsElliptic3 << QByteArray("f8eaf93dfeabf495f3624b7b3cadfc4a")
                                 << QByteArray("f032543ee71581bc917cf2df3e7e56b5");
    QTest::newRow("gsRectangle") << TGradientStyle::gsRectangle << QByteArray("ffe4ad81dbbedaee7602ca287de68c8d")
                                 << QByteArray("e4c2f474cc8444010e5b7936fdff96ec");
    QTest::newRow("gsDiamond1") << TGradientStyle::gsDiamond1 << QByteArray("a1c84c82669748adf6405d6159bcc113")
                                << QByteArray("8a2146159887e4d9310dc2563d33fc9a");
    QTest::newRow("gsDiamond2") << TGradientStyle::gsDiamond2 << QByteArray("677323d07eabe066a1ae9543defe8214")
                                << QByteArray("25ba7058de9a2d99c10f656da7f570cc");
    QTest::newRow("gsTopLeft") << TGradientStyle::gsTopLeft << QByteArray("9633397b1eb264749497ebb0b56bb88f")
                               << QByteArray("36c2a529544ca2f06197b62221d5566d");
    QTest::newRow("gsTopRight") << TGradientStyle::gsTopRight << QByteArray("20d333376fae43a3c277cce18d67fd8e")
                                << QByteArray("e13d4031e360dda0a548b39648f257b5");
}

void TestGraph::everyStyleKeepsItsPixels()
{
    QFETCH(TGradientStyle, style);
    // Converting to RGB32 gives exactly four bytes per pixel. Hashing only width*4 bytes of each
    // row leaves any padding at the end of the scan line out of the MD5 fingerprint.
    const auto fingerprint = [](const TBitmap& picture) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        const QImage image = picture.image().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
        return hash.result().toHex();
    };
    TBitmap whole;
    whole.SetSize(943, 316);
    // Black to white gives each channel the largest step, so a one-level change in any band
    // changes the fingerprint.
    TmyGraph::Gradient(whole.Canvas(), Rect(0, 0, 943, 316), clBlack, clWhite, style);
    QTEST(fingerprint(whole), "whole");
    TBitmap clipped;
    clipped.SetSize(120, 75);
    // The rectangle starts to the left of and above the bitmap, which puts the clipping path under
    // the fingerprint as well.
    TmyGraph::Gradient(clipped.Canvas(), Rect(-7, -5, 113, 83), 0x0000B2, 0xFFFF00, style);
    QTEST(fingerprint(clipped), "clipped");
}

void TestGraph::equalColoursFillInEveryStyle_data()
{
    addStyleColumn();
}

void TestGraph::equalColoursFillInEveryStyle()
{
    QFETCH(TGradientStyle, style);
    Sheet sheet(50, 30);
    const TRect r = Rect(3, 4, 40, 25);
    TmyGraph::Gradient(sheet.canvas(), r, 0x336699, 0x336699, style);
    // Equal colours must fill all 37 by 21 pixels of the rectangle with that single colour,
    // whatever the style.
    QCOMPARE(sheet.countInside(r, 0x336699), 37 * 21);
    QCOMPARE(sheet.drawnOutside(r), 0);
}

void TestGraph::everyStyleCoversOnlyItsRectangle_data()
{
    addStyleColumn();
}

void TestGraph::everyStyleCoversOnlyItsRectangle()
{
    QFETCH(TGradientStyle, style);
    Sheet sheet(960, 330);
    TCanvas& c = sheet.canvas();
    // Pen, brush, font and pen position are set to unusual values first, so that any setting
    // Gradient leaves changed shows up below.
    c.Pen.Color = clRed;
    c.Pen.Width = 3;
    c.Brush.Color = clAqua;
    // Even with a clear brush on the caller's canvas, the rectangle must end up fully painted, so
    // Gradient cannot depend on the caller's brush for its fills.
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font.Size = 20;
    c.MoveTo(5, 6);
    // The rectangle has the main picture's size, 943 by 316, moved away from the origin inside a
    // larger sheet so that spill on any side is visible.
    const TRect r = Rect(9, 7, 9 + 943, 7 + 316);
    TmyGraph::Gradient(c, r, 0x0000B2, 0xFFFF00, style);

    QCOMPARE(sheet.drawnOutside(r), 0);
    QCOMPARE(sheet.countInside(r, background), 0);
    QCOMPARE(c.Pen.Color, clRed);
    QCOMPARE(c.Pen.Width, 3);
    QCOMPARE(c.Brush.Color, clAqua);
    QCOMPARE(c.Brush.Style, TBrushStyle::bsClear);
    QCOMPARE(c.Font.Size, 20);
    QCOMPARE(c.PenPos(), (TPoint { 5, 6 }));
}

void TestGraph::onePixelAndClippedRectanglesInEveryStyle_data()
{
    addStyleColumn();
}

void TestGraph::onePixelAndClippedRectanglesInEveryStyle()
{
    QFETCH(TGradientStyle, style);
    Sheet tiny(3, 3);
    // A 1 by 1 rectangle must be painted, and no pixel of the 3 by 3 sheet around it may change.
    TmyGraph::Gradient(tiny.canvas(), Rect(1, 1, 2, 2), 0x0000B2, 0x00FFFF, style);
    QVERIFY(tiny.at(1, 1) != background);
    QCOMPARE(tiny.drawnOutside(Rect(1, 1, 2, 2)), 0);

    // Hanging over every edge: the part on the canvas matches the same gradient drawn whole.
    Sheet whole(120, 90);
    TmyGraph::Gradient(whole.canvas(), Rect(0, 0, 120, 90), 0x0000B2, 0xFFFF00, style);
    Sheet clipped(60, 30);
    // This rectangle is the same 120 by 90 as the whole one, shifted by -30 and -40, so canvas
    // pixel (x, y) matches whole pixel (x+30, y+40).
    TmyGraph::Gradient(clipped.canvas(), Rect(-30, -40, 90, 50), 0x0000B2, 0xFFFF00, style);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            QCOMPARE(clipped.at(x, y), whole.at(x + 30, y + 40));
}

void TestGraph::emptyRectanglesFailOrDrawNothing_data()
{
    QTest::addColumn<TGradientStyle>("style");
    QTest::addColumn<TRect>("rect");
    QTest::addColumn<QString>("failure"); // empty: no failure
    for (const auto& [name, style] : allStyles()) {
        QString zeroHeight, zeroWidth, both;
        // Only these styles are expected to raise: gsHorizontal1 on zero height, gsVertical1 on
        // zero width, and all four listed styles on zero by zero. Every other row expects no
        // exception.
        if (style == TGradientStyle::gsHorizontal1)
            zeroHeight = QStringLiteral("EDivByZero");
        if (style == TGradientStyle::gsVertical1)
            zeroWidth = QStringLiteral("EDivByZero");
        if (style == TGradientStyle::gsTopLeft || style == TGradientStyle::gsTopRight)
            both = QStringLiteral("EInvalidOp");
        // This overwrites `both` only for styles the previous test excluded, so the order of the
        // two tests does not change the result.
        if (style == TGradientStyle::gsHorizontal1 || style == TGradientStyle::gsVertical1)
            both = QStringLiteral("EDivByZero");
        QTest::addRow("%s height 0", name) << style << Rect(2, 3, 9, 3) << zeroHeight;
        QTest::addRow("%s width 0", name) << style << Rect(4, 1, 4, 8) << zeroWidth;
        QTest::addRow("%s 0 x 0", name) << style << Rect(5, 5, 5, 5) << both;
    }
}

void TestGraph::emptyRectanglesFailOrDrawNothing()
{
    QFETCH(TGradientStyle, style);
    QFETCH(TRect, rect);
    QFETCH(QString, failure);
    Sheet sheet(12, 12);
    QString raised;
    // Only the two named exception types are caught. Any other exception escapes and fails the
    // row.
    try {
        TmyGraph::Gradient(sheet.canvas(), rect, 0x0000B2, 0x00FFFF, style);
    } catch (const EDivByZero&) {
        raised = QStringLiteral("EDivByZero");
    } catch (const EInvalidOp&) {
        raised = QStringLiteral("EInvalidOp");
    }
    QCOMPARE(raised, failure);
    // An empty rectangle makes drawnOutside count every non-background pixel, so nothing may have
    // been drawn anywhere, even when the call threw.
    QCOMPARE(sheet.drawnOutside(Rect(0, 0, 0, 0)), 0);
}

void TestGraph::gradientXYFramesAndLeavesAWhiteBrush()
{
    Sheet sheet(40, 30);
    sheet.canvas().Brush.Color = clRed;
    // Takes corners rather than a TRect: (5, 4) to (30, 21) here. The checks below find the black
    // frame on the columns at x = 5 and 29 and the rows at y = 4 and 20.
    TmyGraph::GradientXY(sheet.canvas(), 5, 4, 30, 21, 0x00E5E5, 0x00FFFF, TGradientStyle::gsHorizontal1);
    // After the call the brush is white, not the red that was set before it.
    QCOMPARE(sheet.canvas().Brush.Color, clWhite);
    for (int x = 5; x < 30; ++x) {
        QCOMPARE(sheet.at(x, 4), clBlack);
        QCOMPARE(sheet.at(x, 20), clBlack);
    }
    for (int y = 4; y < 21; ++y) {
        QCOMPARE(sheet.at(5, y), clBlack);
        QCOMPARE(sheet.at(29, y), clBlack);
    }
    // The gradient spans the framed rectangle's full 17 rows: row 1 is 229 + 26/17 = 230.5, which
    // truncates to 230, and the frame is painted over rows 0 and 16.
    QCOMPARE(sheet.at(6, 5), RGB(230, 230, 0)); // row 1 of 17 from 229 to 255
    QCOMPARE(sheet.drawnOutside(Rect(5, 4, 30, 21)), 0);
}

void TestGraph::gradientLeavesTheCanvasSettingsAlone()
{
    Sheet sheet(40, 30);
    TCanvas& c = sheet.canvas();
    // A moved origin, a wide pen and a clear brush are set once and must survive every style.
    c.SetOrigin(3, -2);
    c.Pen = { clRed, 3 };
    c.Brush = { clBlue, TBrushStyle::bsClear };
    // Covers every enum value from 0 to gsTopRight, each drawn once as a real gradient and once
    // with equal colours.
    for (int style = 0; style <= static_cast<int>(TGradientStyle::gsTopRight); ++style) {
        TmyGraph::Gradient(c, Rect(5, 4, 30, 21), clBlack, clWhite, static_cast<TGradientStyle>(style));
        TmyGraph::Gradient(c, Rect(5, 4, 30, 21), clLime, clLime, static_cast<TGradientStyle>(style));
        QCOMPARE(c.Pen.Color, clRed);
        QCOMPARE(c.Pen.Width, 3);
        QCOMPARE(c.Brush.Color, clBlue);
        QVERIFY(c.Brush.Style == TBrushStyle::bsClear);
        // The clip rectangle still reports the origin offset set above, so Gradient leaves the
        // canvas origin as it found it.
        QCOMPARE(c.ClipRect().Left, 3);
        QCOMPARE(c.ClipRect().Top, -2);
    }
}

void TestGraph::grayScaleWeights_data()
{
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<int>("grey");
    // The weights are 77, 150 and 29 out of 256, truncated: full red gives 255*77/256 = 76.7,
    // which is 76.
    QTest::newRow("red") << clRed << 76;
    QTest::newRow("green") << clLime << 149;
    QTest::newRow("blue") << clBlue << 28;
    QTest::newRow("white") << clWhite << 255;
    QTest::newRow("black") << clBlack << 0;
    // 770 + 15000 + 5800 = 21570, and dividing by 256 gives 84.
    QTest::newRow("mixed") << RGB(10, 100, 200) << (77 * 10 + 150 * 100 + 29 * 200) / 256;
}

void TestGraph::grayScaleWeights()
{
    QFETCH(TColor, colour);
    QFETCH(int, grey);
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    bitmap.Canvas().Brush.Color = colour;
    bitmap.Canvas().FillRect(bitmap.Canvas().ClipRect());
    TmyGraph::GrayScale(bitmap);
    // GrayScale leaves the bitmap at 24 bits per pixel, so each 3-pixel row has 9 bytes, all equal
    // to the grey level.
    QCOMPARE(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < 2; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(int(row[i]), grey);
    }

    // A bitmap that was never sized must pass through GrayScale without an error and stay empty.
    TBitmap empty;
    TmyGraph::GrayScale(empty);
    QCOMPARE(empty.Width(), 0);
}

void TestGraph::thumbnailsShrinkAndCentre_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("placed");
    for (const QString& kind : { QStringLiteral("jpeg"), QStringLiteral("bmp") }) {
        // The 200 by 200 control scales 1600 by 1200 by 1/8 to 200 by 150, centred vertically at
        // (200-150)/2 = 25.
        QTest::addRow("%s 1600 x 1200", qPrintable(kind)) << kind << QSize(1600, 1200) << QRect(0, 25, 200, 150);
        QTest::addRow("%s 1200 x 1600", qPrintable(kind)) << kind << QSize(1200, 1600) << QRect(25, 0, 150, 200);
        // A picture smaller than the control is not enlarged. Its 100 by 50 is placed at
        // ((200-100)/2, (200-50)/2) = (50, 75).
        QTest::addRow("%s 100 x 50", qPrintable(kind)) << kind << QSize(100, 50) << QRect(50, 75, 100, 50);
    }
}

void TestGraph::thumbnailsShrinkAndCentre()
{
    QFETCH(QString, kind);
    QFETCH(QSize, picture);
    QFETCH(QRect, placed);
    const QColor colour(20, 90, 200);
    const QString name = QStringLiteral("%1x%2.%3").arg(picture.width()).arg(picture.height()).arg(kind);
    const QString path
        = writeImageFile(dir_, name, picture.width(), picture.height(), colour, kind == u"jpeg" ? "JPEG" : "BMP");
    QVERIFY(!path.isEmpty());

    TImage control;
    control.resize(200, 200);
    // Red is never the expected colour, so any pixel outside the placed rectangle still red means
    // the thumbnail did not clear the control to the background colour.
    control.Canvas().Brush.Color = clRed; // whatever the picture held before is cleared
    control.Canvas().FillRect(Rect(0, 0, 200, 200));
    if (kind == u"jpeg") {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(path);
        QCOMPARE(QSize(jpeg.Width(), jpeg.Height()), picture);
        TmyGraph::miniaturka(jpeg, control, clYellow);
    } else {
        TBitmap bmp;
        bmp.LoadFromFile(path);
        QCOMPARE(QSize(bmp.Width(), bmp.Height()), picture);
        TmyGraph::miniaturkabmp(bmp, control, clYellow);
    }

    const TCanvas& c = control.Canvas();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const TColor p = c.Pixels(x, y);
            // Pixels inside the placed rectangle must be near the source colour, allowing for JPEG
            // loss. All other pixels must be exactly the background colour.
            if (placed.contains(x, y))
                QVERIFY2(near(p, colour, 6), qPrintable(QStringLiteral("picture at %1,%2").arg(x).arg(y)));
            else
                QVERIFY2(p == clYellow, qPrintable(QStringLiteral("background at %1,%2").arg(x).arg(y)));
        }

    // The control is then shown and grabbed, which checks what the widget actually paints as well
    // as what its canvas holds.
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    const QImage shown = control.grab().toImage();
    QVERIFY(near(fromQRgb(shown.pixel(placed.center())), colour, 6));
    // Picks a pixel in the margin band: top centre when the picture fills the full width, left
    // middle otherwise.
    QCOMPARE(shown.pixel(placed.left() == 0 ? 100 : 0, placed.left() == 0 ? 0 : 100), qRgb(255, 255, 0));
}

void TestGraph::thumbnailOfHeightZeroFailsBeforeDrawing()
{
    TBitmap nothing;
    TImage control;
    control.resize(20, 20);
    // An empty source must raise EInvalidOp before any picture is assigned, which the null
    // Picture() afterwards confirms.
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, TmyGraph::miniaturkabmp(nothing, control, clYellow));
    QVERIFY(!control.Picture());
    TJPEGImage empty;
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, TmyGraph::miniaturka(empty, control, clYellow));
    QVERIFY(!control.Picture());
}

void TestGraph::bitmapKeepsItsSidesAsSet()
{
    TBitmap bitmap;
    bitmap.SetWidth(31);
    bitmap.SetHeight(17);
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(31, 17));
    QCOMPARE(bitmap.image().size(), QSize(31, 17));
    bitmap.SetWidth(0);
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(0, 17));
    // With width 0 and height 17, rows 0 to 16 are valid but have no bytes and come back null. Row
    // 17 is out of range and raises.
    QVERIFY(bitmap.ScanLine(16) == nullptr);
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, bitmap.ScanLine(17));
    // GrayScale must also accept a bitmap with zero width but non-zero height without throwing.
    TmyGraph::GrayScale(bitmap);
    // Restoring the width brings the image back at the height set earlier, so a zero side does not
    // discard the other side.
    bitmap.SetWidth(5);
    QCOMPARE(bitmap.image().size(), QSize(5, 17));
}

void TestGraph::thumbnailOfZeroSidedSource()
{
    // Width 0: the ratio is 0, the picture has no width and the control is cleared to bg.
    TBitmap narrow;
    narrow.SetSize(0, 30);
    TImage control;
    control.resize(50, 20);
    control.Canvas().Brush.Color = clRed;
    control.Canvas().FillRect(Rect(0, 0, 50, 20));
    TmyGraph::miniaturkabmp(narrow, control, clYellow);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            QCOMPARE(control.Canvas().Pixels(x, y), clYellow);

    // Height 0: 10 / 0 divides a non-zero width by zero.
    TBitmap flat;
    flat.SetSize(10, 0);
    TImage untouched;
    untouched.resize(20, 20);
    // A non-zero width over a zero height raises EZeroDivide, while the fully empty source in the
    // earlier case raises EInvalidOp. The control is left without a picture.
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, TmyGraph::miniaturkabmp(flat, untouched, clYellow));
    QVERIFY(!untouched.Picture());
}

void TestGraph::fileExistAndGraph_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    // Extensions jpg, jpeg and bmp count in any letter case. Other extensions, no extension,
    // directories and missing files do not.
    QTest::newRow("photo.jpg") << "photo.jpg" << true;
    QTest::newRow("PHOTO.JPEG") << "PHOTO.JPEG" << true;
    QTest::newRow("scan.Bmp") << "scan.Bmp" << true;
    QTest::newRow("photo.png") << "photo.png" << false;
    QTest::newRow("no extension") << "photo" << false;
    QTest::newRow("folder named pictures.jpg") << "pictures.jpg" << false;
    QTest::newRow("missing file") << "absent.jpg" << false;
    // Only the last path component's extension counts, so a file without an extension inside a
    // folder ending in .jpg fails.
    QTest::newRow("dot in the folder only") << "album.jpg/readme" << false;
    // A backslash is taken as a separator, so this resolves to inside.bmp, which exists, and
    // returns true.
    QTest::newRow("backslash separator") << "album.jpg\\inside.bmp" << true;
}

void TestGraph::fileExistAndGraph()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QDir root(dir_.path());
    // mkpath also succeeds when the folder already exists, which matters because this case runs
    // once for each data row.
    QVERIFY(root.mkpath(QStringLiteral("pictures.jpg")));
    QVERIFY(root.mkpath(QStringLiteral("album.jpg")));
    for (const char* file :
        { "photo.jpg", "PHOTO.JPEG", "scan.Bmp", "photo.png", "photo", "album.jpg/readme", "album.jpg/inside.bmp" }) {
        QFile f(root.filePath(QString::fromLatin1(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(TmyGraph::FileExistAndGraph(root.path() + u'/' + name), expected);
}

QTEST_MAIN(TestGraph)
#include "tst_graph.moc"
