#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

namespace platform {

// A picture control: shows its picture at the top-left corner. Asking for the canvas
// gives the control a white picture of its own size when it has none yet; the canvas
// starts with a black one-pixel pen and a solid white brush.
//
// A picture made by Draw is also kept as its drawing: on a screen with more device pixels
// than logical ones (a scaled desktop) the control draws it again through a painter at
// the screen's own resolution instead of enlarging the picture's pixels.
class TImage : public QWidget {
    Q_OBJECT

public:
    // Paints the whole picture on a canvas that starts as a fresh picture's does (white,
    // black pen, white brush), the same way on any canvas.
    using Drawing = std::function<void(TCanvas&)>;

    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    std::int32_t Width() const { return width(); }
    std::int32_t Height() const { return height(); }

    TCanvas& Canvas();
    // Null until the canvas has been asked for.
    const TBitmap* Picture() const;

    // Draws on the picture's canvas with drawing, and keeps it for scaled screens. Drawing
    // on the canvas in any other way drops it, and the picture's pixels are shown again.
    void Draw(Drawing drawing);
    // As Draw on a control that has no picture yet, with the picture drawn elsewhere (on
    // another thread) by the same drawing on a new bitmap of the control's size: the control
    // takes it when it first needs its picture. When what comes is no such picture (nullptr,
    // another size) or the control already has a picture, it draws with drawing itself.
    void DrawReady(std::future<std::unique_ptr<TBitmap>> picture, Drawing drawing);
    // Whether the control shows a kept drawing rather than the picture's pixels when its
    // painter scales.
    bool KeepsDrawing() const { return static_cast<bool>(drawing_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes the picture drawn elsewhere, or draws it, when one is awaited.
    void settle();
    void attach(std::unique_ptr<TBitmap> picture);
    // Asks for a repaint of the changed picture, or notes the change while the control paints.
    void changed();

    std::unique_ptr<TBitmap> picture_;
    std::future<std::unique_ptr<TBitmap>> ready_;
    Drawing drawing_;
    bool inDraw_ = false;
    bool painting_ = false;
    bool changedWhilePainting_ = false;
};

} // namespace platform
