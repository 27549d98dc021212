#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

#include <QWidget>
#include <cstdint>
#include <functional>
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
    const TBitmap* Picture() const { return picture_.get(); }

    // Draws on the picture's canvas with drawing, and keeps it for scaled screens. Drawing
    // on the canvas in any other way drops it, and the picture's pixels are shown again.
    void Draw(Drawing drawing);
    // Whether the control shows a kept drawing rather than the picture's pixels when its
    // painter scales.
    bool KeepsDrawing() const { return static_cast<bool>(drawing_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TBitmap> picture_;
    Drawing drawing_;
    bool inDraw_ = false;
};

} // namespace platform
