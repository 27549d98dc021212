#include "platform/gui/PictureControl.h"

#include "platform/gui/Accessibility.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScopedValueRollback>
#include <utility>

namespace platform {

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    accessibility::install();
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas()
{
    settle();
    if (!picture_) {
        auto picture = std::make_unique<TBitmap>();
        picture->SetSize(width(), height());
        attach(std::move(picture));
    }
    return picture_->Canvas();
}

const TBitmap* TImage::Picture() const
{
    // The awaited picture already is the control's picture as far as a caller can tell.
    const_cast<TImage*>(this)->settle();
    return picture_.get();
}

void TImage::attach(std::unique_ptr<TBitmap> picture)
{
    picture->Canvas().SetOnChange([this] {
        if (!inDraw_)
            drawing_ = nullptr;
        changed();
    });
    picture_ = std::move(picture);
    changed();
}

void TImage::changed()
{
    if (painting_)
        changedWhilePainting_ = true;
    else
        update();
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

void TImage::DrawReady(std::future<std::unique_ptr<TBitmap>> picture, Drawing drawing)
{
    settle();
    if (picture_ || !picture.valid()) {
        Draw(std::move(drawing));
        return;
    }
    ready_ = std::move(picture);
    drawing_ = std::move(drawing);
    update();
}

void TImage::settle()
{
    if (!ready_.valid())
        return;
    std::unique_ptr<TBitmap> picture = ready_.get();
    if (picture && picture->Width() == width() && picture->Height() == height()) {
        attach(std::move(picture));
        return;
    }
    Drawing drawing = std::move(drawing_);
    Draw(std::move(drawing));
}

void TImage::paintEvent(QPaintEvent* event)
{
    {
        const QScopedValueRollback painting(painting_, true);
        settle();
    }
    // A picture that settles now is shown by this paint; only what the paint leaves out of
    // the control is painted again, so that the first frame is not painted twice (with all
    // that lies above the control).
    if (std::exchange(changedWhilePainting_, false)) {
        const QRegion rest = QRegion(rect()) - event->region();
        if (!rest.isEmpty())
            update(rest);
    }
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
