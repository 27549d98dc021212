/*
 * ItemChart keeps the marked index and turns mouse, keyboard, focus and tooltip events into
 * setCurrent calls and activated signals. Its subclasses supply the item count, texts, hit tests,
 * tooltip anchors and painting, and markCurrent copies the mark into their view. TrendWidget and
 * ParetoWidget each hold a view of points or losses plus a message, and every setter passes
 * through setCurrent before repainting, so the mark never points past the data. TrendWidget turns
 * activated into pointActivated, carrying the point itself.
 */
#include "ui/journal/ChartWidgets.h"

#include "platform/gui/Canvas.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace journalui {

ItemChart::ItemChart(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt does not erase the background first, so paintChart has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ItemChart::sizeHint() const
{
    const QFontMetrics m(font());
    return { m.averageCharWidth() * 70, m.height() * 18 };
}

QSize ItemChart::minimumSizeHint() const
{
    const QFontMetrics m(font());
    return { m.averageCharWidth() * 40, m.height() * 10 };
}

void ItemChart::setCurrent(int index)
{
    const int n = count();
    // With 5 items, index 9 is clamped to 4. Any negative index, or an empty chart, gives -1.
    const int wanted = n == 0 || index < 0 ? -1 : std::min(index, n - 1);
    if (wanted != current_) {
        current_ = wanted;
        markCurrent(wanted);
        update();
    }
    // The text is announced on every call, even when the mark did not move. An unmarked chart
    // announces an empty string.
    const QString text = current_ >= 0 ? itemText(current_) : QString();
    setAccessibleDescription(text);
    Q_EMIT currentChanged(text);
}

void ItemChart::showTip(QPoint at, int index)
{
    if (index < 0)
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(at), itemText(index), this);
}

bool ItemChart::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(e)->pos();
        // When no item is under the mouse, itemAt gives -1 and any tip already shown is hidden.
        showTip(at, itemAt(at));
        return true;
    }
    return QWidget::event(e);
}

void ItemChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::TCanvas canvas(painter, size());
    paintChart(canvas);
}

void ItemChart::keyPressEvent(QKeyEvent* e)
{
    const int n = count();
    int next = current_;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // With nothing marked, Left or Up starts at the last item and Right or Down at the first.
        // At either end the mark stays where it is.
        next = current_ < 0 ? n - 1 : std::max(0, current_ - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        next = current_ < 0 ? 0 : std::min(n - 1, current_ + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = n - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Activation keys return before the count check, and only a marked item is activated.
        if (current_ >= 0)
            Q_EMIT activated(current_);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Without items there is nothing to mark, and anchorOf must not be asked for an item that does
    // not exist.
    if (n == 0)
        return;
    setCurrent(next);
    // setCurrent has clamped the index by now, so the tip points at the item actually marked.
    showTip(anchorOf(current_), current_);
}

void ItemChart::mouseMoveEvent(QMouseEvent* e)
{
    const int index = itemAt(e->position().toPoint());
    // Moving over empty space leaves the mark where it was.
    if (index >= 0 && index != current_)
        setCurrent(index);
    QWidget::mouseMoveEvent(e);
}

void ItemChart::mousePressEvent(QMouseEvent* e)
{
    // Only a left click on an item takes focus, marks it and activates it. Any other click goes on
    // to QWidget.
    const int index = e->button() == Qt::LeftButton ? itemAt(e->position().toPoint()) : -1;
    if (index < 0) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    setCurrent(index);
    Q_EMIT activated(index);
}

void ItemChart::focusInEvent(QFocusEvent* e)
{
    // Gaining focus on an unmarked, non-empty chart marks its last item, so the arrow keys have a
    // starting point.
    if (current_ < 0 && count() > 0)
        setCurrent(count() - 1);
    QWidget::focusInEvent(e);
}

TrendWidget::TrendWidget(QWidget* parent)
    : ItemChart(parent)
{
    setObjectName(QStringLiteral("trend"));
    setAccessibleName(QStringLiteral("Trend OEE"));
    connect(this, &ItemChart::activated, this, [this](int i) {
        // The index is checked against the points before it is used, because anyone can emit
        // activated.
        if (i >= 0 && i < count())
            Q_EMIT pointActivated(view_.points[static_cast<std::size_t>(i)]);
    });
}

void TrendWidget::setPoints(std::vector<journal::TrendPoint> points, const QString& note)
{
    // Replacing 12 points with 12 keeps the marked index, while 13 points clear it. The check has
    // to run before the move.
    const bool same = points.size() == view_.points.size();
    view_.points = std::move(points);
    view_.note = note;
    view_.message.clear();
    view_.current = same ? current() : -1;
    // setCurrent announces the point again, and markCurrent keeps view_.current the same as the
    // base's mark.
    setCurrent(view_.current);
    update();
}

void TrendWidget::setMessage(const QString& message)
{
    view_.points.clear();
    view_.note.clear();
    view_.message = message;
    setCurrent(-1);
    update();
}

void TrendWidget::setShown(TrendSeries series, bool shown)
{
    view_.shown[static_cast<std::size_t>(series)] = shown;
    update();
}

TrendGeometry TrendWidget::geometry() const
{
    // The layout's top depends on the view, through trendTop, as well as on the point count and
    // the widget's size.
    return layOutTrend(view_.points.size(), size(), trendTop(view_));
}

int TrendWidget::count() const
{
    return static_cast<int>(view_.points.size());
}

QString TrendWidget::itemText(int index) const
{
    return trendPointText(view_.points.at(static_cast<std::size_t>(index)));
}

int TrendWidget::itemAt(QPoint at) const
{
    return trendPointAt(geometry(), at);
}

QPoint TrendWidget::anchorOf(int index) const
{
    const TrendGeometry g = geometry();
    const auto i = static_cast<std::size_t>(index);
    // The tip points at the point's OEE value, whichever series are shown.
    return { g.x.at(i), g.yOf(seriesValue(view_.points.at(i), TrendSeries::Oee)) };
}

void TrendWidget::paintChart(platform::TCanvas& canvas) const
{
    paintTrend(canvas, size(), view_);
}

void TrendWidget::markCurrent(int index)
{
    view_.current = index;
}

ParetoWidget::ParetoWidget(QWidget* parent)
    : ItemChart(parent)
{
    setObjectName(QStringLiteral("pareto"));
    setAccessibleName(QStringLiteral("Straty według przyczyn"));
}

void ParetoWidget::setLosses(std::vector<journal::Loss> losses)
{
    // Indices from here on refer to the list in paretoOrder's order, not the order the losses
    // arrived in.
    view_.losses = paretoOrder(std::move(losses));
    view_.message.clear();
    setCurrent(-1);
    update();
}

void ParetoWidget::setMessage(const QString& message)
{
    view_.losses.clear();
    view_.message = message;
    setCurrent(-1);
    update();
}

ParetoGeometry ParetoWidget::geometry() const
{
    return layOutPareto(view_.losses, size());
}

int ParetoWidget::count() const
{
    return static_cast<int>(view_.losses.size());
}

QString ParetoWidget::itemText(int index) const
{
    // The total is summed over every loss on each call, in 64 bits, so the text can give the
    // item's share of the whole.
    std::int64_t total = 0;
    for (const journal::Loss& l : view_.losses)
        total += l.seconds;
    return lossText(view_.losses.at(static_cast<std::size_t>(index)), total);
}

int ParetoWidget::itemAt(QPoint at) const
{
    return paretoBarAt(geometry(), at);
}

QPoint ParetoWidget::anchorOf(int index) const
{
    const platform::TRect r = geometry().bars.at(static_cast<std::size_t>(index)).rect;
    // Left + Right is summed in 64 bits so that the midpoint cannot overflow.
    return { static_cast<int>((std::int64_t { r.Left } + r.Right) / 2), r.Top };
}

void ParetoWidget::paintChart(platform::TCanvas& canvas) const
{
    paintPareto(canvas, size(), view_);
}

void ParetoWidget::markCurrent(int index)
{
    view_.current = index;
}

} // namespace journalui
