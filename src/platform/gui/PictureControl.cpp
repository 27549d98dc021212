#include "platform/gui/PictureControl.h"

#include "platform/gui/Accessibility.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace platform {

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    accessibility::install();
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas()
{
    if (!picture_) {
        auto picture = std::make_unique<TBitmap>();
        picture->SetSize(width(), height());
        picture->Canvas().SetOnChange([this] {
            if (!inDraw_)
                drawing_ = nullptr;
            update();
        });
        picture_ = std::move(picture);
        update();
    }
    return picture_->Canvas();
}

void TImage::Draw(Drawing drawing)
{
    TCanvas& canvas = Canvas();
    drawing_ = nullptr;
    {
        const QScopedValueRollback inDraw(inDraw_, true);
        const TCanvas::ChangeBatch oneRepaint(canvas);
        drawing(canvas);
    }
    drawing_ = std::move(drawing);
}

void TImage::paintEvent(QPaintEvent* event)
{
    if (!picture_)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Enlarged, the picture's pixels would show as blocks: a scaling painter (a scaled
    // screen, a grab or a rendering at a higher resolution) gets the drawing itself.
    if (drawing_ && painter.deviceTransform().type() > QTransform::TxTranslate) {
        const QSize size = picture_->image().size();
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        TCanvas canvas(painter, size);
        drawing_(canvas);
        return;
    }
    painter.drawImage(0, 0, picture_->image());
}

} // namespace platform
