#pragma once

#include "ui/journal/ParetoChart.h"
#include "ui/journal/TrendChart.h"

#include <QWidget>

namespace platform {
class TCanvas;
}

namespace journalui {

// A chart of items (points or bars) that the mouse and the keyboard walk: the item under
// the mouse or chosen with the arrow keys is marked, its text shown as a tooltip and
// announced through currentChanged; a click, Enter or Space activates it.
class ItemChart : public QWidget {
    Q_OBJECT

public:
    explicit ItemChart(QWidget* parent = nullptr);

    int current() const { return current_; }
    // Marks item `index` (clamped; -1 for none) and announces it.
    void setCurrent(int index);
    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(const QString& text);
    void activated(int index);

protected:
    virtual int itemAt(QPoint at) const = 0;
    // Where the item's tooltip points, in the widget's coordinates.
    virtual QPoint anchorOf(int index) const = 0;
    virtual void paintChart(platform::TCanvas& canvas) const = 0;
    virtual void markCurrent(int index) = 0;

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void showTip(QPoint at, int index);
    int current_ = -1;
};

// OEE over time with the three factors as thinner lines, on the dial's coloured bands.
class TrendWidget : public ItemChart {
    Q_OBJECT

public:
    explicit TrendWidget(QWidget* parent = nullptr);

    const TrendView& view() const { return view_; }
    // New points; the marked point is kept when the same number of points comes.
    void setPoints(std::vector<journal::TrendPoint> points, const QString& note);
    void setMessage(const QString& message);
    void setShown(TrendSeries series, bool shown);
    TrendGeometry geometry() const;

    int count() const override;
    QString itemText(int index) const override;

Q_SIGNALS:
    void pointActivated(const journal::TrendPoint& point);

protected:
    int itemAt(QPoint at) const override;
    QPoint anchorOf(int index) const override;
    void paintChart(platform::TCanvas& canvas) const override;
    void markCurrent(int index) override;

private:
    TrendView view_;
};

// Minutes lost by cause, biggest first, with the cumulative share.
class ParetoWidget : public ItemChart {
    Q_OBJECT

public:
    explicit ParetoWidget(QWidget* parent = nullptr);

    const ParetoView& view() const { return view_; }
    void setLosses(std::vector<journal::Loss> losses);
    void setMessage(const QString& message);
    ParetoGeometry geometry() const;

    int count() const override;
    QString itemText(int index) const override;

protected:
    int itemAt(QPoint at) const override;
    QPoint anchorOf(int index) const override;
    void paintChart(platform::TCanvas& canvas) const override;
    void markCurrent(int index) override;

private:
    ParetoView view_;
};

} // namespace journalui
