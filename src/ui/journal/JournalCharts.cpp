/*
 * Builds the two chart tabs and keeps them in step with the journal window's query. setQuery only
 * records the filter, grouping and sort, then starts a zero-interval single-shot timer. Several
 * calls in one pass of the event loop therefore lead to a single reload, made after the table has
 * drawn. reload reads the trend and the losses separately, so a failure in one still leaves the
 * other chart filled. The corner button's period report reads the same recorded query through a
 * lambda.
 */
#include "ui/journal/JournalCharts.h"

#include "ui/Guarded.h"
#include "ui/journal/ChartWidgets.h"
#include "ui/journal/PeriodReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace journalui {

namespace {

QLabel* statusLine(const QString& name, const QString& spoken)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setAccessibleName(spoken);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for two lines is kept even for the one-line hint, so the chart above does not shift as
    // the text changes between one and two lines.
    label->setMinimumHeight(label->fontMetrics().lineSpacing() * 2 + 4);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The chosen item's text in two lines (what it is; its figures), or how to choose one.
QString statusText(const QString& text, const QString& hint)
{
    if (text.isEmpty())
        return hint;
    // For example, "A\n60 min\n12" becomes "A" on the first line and "60 min · 12" on the second.
    // Text without a newline comes back unchanged.
    QStringList lines = text.split(u'\n');
    const QString head = lines.takeFirst();
    return lines.isEmpty() ? head : head + u'\n' + lines.join(QStringLiteral(" · "));
}

const QString trendHint
    = QStringLiteral("Wskaż punkt myszą lub strzałkami; kliknięcie albo Enter zaznacza jego przebiegi w tabeli.");
const QString paretoHint
    = QStringLiteral("Wskaż słupek myszą lub strzałkami, aby zobaczyć minuty, udział i liczbę przebiegów.");

QString unavailable(const QString& why)
{
    return QStringLiteral("Wykres niedostępny:\n") + why;
}

} // namespace

JournalCharts::JournalCharts(journal::Store& store, QWidget* parent)
    : QWidget(parent)
    , store_(store)
{
    setObjectName(QStringLiteral("charts"));
    // With a zero interval and a single shot, the reload waits only until the event loop is free,
    // and repeated starts fold into one timeout.
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    onEvent(this, pending_, &QTimer::timeout, &JournalCharts::reload);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("chartTabs"));
    tabs_->setAccessibleName(QStringLiteral("Wykresy"));
    tabs_->tabBar()->setAccessibleName(QStringLiteral("Wykresy"));
    tabs_->addTab(buildTrendPage(), QStringLiteral("&Trend"));
    tabs_->addTab(buildParetoPage(), QStringLiteral("S&traty"));

    // The lambda reads the members each time a report is made, so the report follows the latest
    // setQuery, including the table's sort.
    report_ = new PeriodReportActions(this, store, [this] { return PeriodQuery { filter_, grouping_, sort_ }; });
    auto* reportButton = new QToolButton(this);
    reportButton->setObjectName(QStringLiteral("periodReport"));
    reportButton->setText(QStringLiteral("&Raport okresu…"));
    reportButton->setAccessibleName(QStringLiteral("Raport okresu"));
    reportButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    reportButton->setPopupMode(QToolButton::InstantPopup);
    reportButton->setMenu(report_->menu());
    tabs_->setCornerWidget(reportButton, Qt::TopRightCorner);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
}

JournalCharts::~JournalCharts() = default;

QWidget* JournalCharts::buildTrendPage()
{
    auto* page = new QWidget;
    trend_ = new TrendWidget(page);
    trendStatus_ = statusLine(QStringLiteral("trendStatus"), QStringLiteral("Wybrany punkt trendu"));
    auto* boxes = new QHBoxLayout;
    // Every series starts shown. Each box is stored at the index of its series' value, which is
    // how seriesBox() finds it.
    for (TrendSeries s : trendSeries) {
        auto* box = new QCheckBox(seriesName(s), page);
        box->setChecked(true);
        box->setAccessibleName(QStringLiteral("Pokaż: ") + seriesName(s));
        // A box only shows or hides a series in the widget; the trend is not read again from the
        // store.
        connect(box, &QCheckBox::toggled, trend_, [this, s](bool on) { trend_->setShown(s, on); });
        boxes_[static_cast<std::size_t>(s)] = box;
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    connect(trend_, &ItemChart::currentChanged, trendStatus_,
        [this](const QString& text) { trendStatus_->setText(statusText(text, trendHint)); });
    trendStatus_->setText(trendHint);
    // The point is forwarded unchanged, signal to signal, for the window to select its runs.
    connect(trend_, &TrendWidget::pointActivated, this, &JournalCharts::pointActivated);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(boxes);
    layout->addWidget(trend_, 1);
    layout->addWidget(trendStatus_);
    return page;
}

QWidget* JournalCharts::buildParetoPage()
{
    auto* page = new QWidget;
    pareto_ = new ParetoWidget(page);
    paretoStatus_ = statusLine(QStringLiteral("paretoStatus"), QStringLiteral("Wybrana przyczyna strat"));
    connect(pareto_, &ItemChart::currentChanged, paretoStatus_,
        [this](const QString& text) { paretoStatus_->setText(statusText(text, paretoHint)); });
    paretoStatus_->setText(paretoHint);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pareto_, 1);
    layout->addWidget(paretoStatus_);
    return page;
}

void JournalCharts::setQuery(const journal::Filter& filter, journal::Grouping grouping, const journal::Sort& sort)
{
    filter_ = filter;
    grouping_ = grouping;
    sort_ = sort;
    pending_->start();
}

void JournalCharts::reload()
{
    // Stopping the timer lets a direct call also cancel a reload that setQuery already queued.
    pending_->stop();
    try {
        // At most maxRuns single runs are read for the trend.
        TrendView view = readTrend(store_, filter_, grouping_, maxRuns);
        trend_->setPoints(std::move(view.points), view.note);
    } catch (const journal::Error& e) {
        // On failure both the chart and the status line show the reason. The empty hint is never
        // used here, because the text is not empty.
        trend_->setMessage(unavailable(e.message()));
        trendStatus_->setText(statusText(unavailable(e.message()), {}));
    }
    try {
        // The losses take only the filter; the grouping does not change the Pareto.
        pareto_->setLosses(store_.losses(filter_));
    } catch (const journal::Error& e) {
        pareto_->setMessage(unavailable(e.message()));
        paretoStatus_->setText(statusText(unavailable(e.message()), {}));
    }
}

} // namespace journalui
