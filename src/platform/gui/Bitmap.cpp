/*
 * Keeps a bitmap's pixels in a QImage whose Qt format follows the pixel format. The width and
 * height are kept apart from the image, so a side of 0 can be held while the image itself is null.
 * SetSize, Assign and LoadFromFile all replace image_ in place. The canvas made in the constructor
 * refers to image_, so it always draws into the current content. Failures raise EInvalidGraphic.
 */
#include "platform/gui/Bitmap.h"

#include "platform/Errors.h"
#include "platform/gui/ImageFile.h"

#include <QPainter>
#include <algorithm>

namespace platform {

namespace {

QImage::Format qtFormat(TPixelFormat format)
{
    // pf24bit maps to BGR888, whose bytes run blue, green, red; every other format maps to RGB32.
    return format == TPixelFormat::pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

} // namespace

TBitmap::TBitmap()
    : canvas_(std::make_unique<TCanvas>(image_))
{
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(std::int32_t width, std::int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return;
    // A side of 0 drops all pixels but still records both sides, so a later SetHeight on a new
    // bitmap keeps the width.
    if (width == 0 || height == 0) {
        image_ = QImage();
        width_ = width;
        height_ = height;
        return;
    }
    QImage resized(width, height, qtFormat(format_));
    // Qt returns a null image when it cannot allocate one, for example for a very large size.
    if (resized.isNull())
        throw EInvalidGraphic(QStringLiteral("Nie można utworzyć obrazu %1 x %2").arg(width).arg(height));
    // Growing leaves the new area white. The old content is copied to the top-left corner
    // unblended, and shrinking crops it.
    resized.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(resized);
    width_ = width;
    height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    format_ = format;
    if (!image_.isNull())
        image_.convertTo(qtFormat(format));
}

std::uint8_t* TBitmap::ScanLine(std::int32_t y)
{
    // The row is checked against the recorded height, so a picture 0 wide with some height accepts
    // the row and returns nullptr.
    if (y < 0 || y >= Height())
        throw EInvalidGraphic(QStringLiteral("Numer wiersza obrazu poza zakresem: %1").arg(y));
    return image_.isNull() ? nullptr : image_.scanLine(y); // a row of 0 pixels has no bytes
}

void TBitmap::LoadFromFile(const QString& path)
{
    const QImage picture = readImageFile(path, "bmp", QStringLiteral("BMP"));
    // A file with alpha or 32-bit depth makes the bitmap pf32bit; any other file makes it pf24bit.
    // The format is set before Assign converts the picture to it.
    format_ = picture.hasAlphaChannel() || picture.depth() == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    Assign(picture);
}

void TBitmap::Assign(const QImage& picture)
{
    // The copy is converted to the bitmap's current format, so scan lines always have this
    // bitmap's layout.
    image_ = picture.isNull() ? QImage() : picture.convertToFormat(qtFormat(format_));
    width_ = image_.width();
    height_ = image_.height();
}

} // namespace platform
