/*
 * Tests the journal's two charts: the trend of OEE and its factors, and the Pareto chart of lost
 * time. Geometry tests call layOutTrend and layOutPareto directly and compare their coordinates
 * and band colours. Paint tests render into an image with painted() and count exact pixel colours.
 * Window tests fill a FakeStore with fill(), open a JournalWindow, and then drive its filter,
 * grouping, keyboard, mouse, period report and PDF export. Every test runs under the Polish locale
 * set in init(), and any message the program shows is collected into `messages`.
 */
#include "AtScreenScale.h"
#include "Fixtures.h"
#include "platform/Message.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/SmoothGauge.h"
#include "ui/Document.h"
#include "ui/journal/ChartPaint.h"
#include "ui/journal/ChartWidgets.h"
#include "ui/journal/JournalCharts.h"
#include "ui/journal/JournalWindow.h"
#include "ui/journal/PeriodReport.h"
#include "ui/journal/RollUpTableModel.h"
#include "ui/journal/RunTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using journal::LossCause;
using journalui::TrendSeries;

// Builds a one-run trend point with runId 1 and the four percentages given. An invalid or omitted
// date falls back to a fixed default, so both firstDate and lastDate are always valid.
journal::TrendPoint point(float oee, float availability, float utilisation, float quality, QDate date = {})
{
    journal::TrendPoint p;
    p.figures.runs = 1;
    p.figures.oeePercent = oee;
    p.figures.availabilityPercent = availability;
    p.figures.utilisationPercent = utilisation;
    p.figures.qualityPercent = quality;
    p.runId = 1;
    // The first and last dates are the same because a single run covers one day.
    p.firstDate = p.lastDate = date.isValid() ? date : QDate(2026, 12, 1);
    return p;
}

// The picture as the charts paint it, without antialiasing, so colours are exact.
template <typename Paint> QImage painted(QSize size, Paint paint)
{
    // In RGB32 every pixel reads back with alpha 0xFF. This is why colour comparisons elsewhere OR
    // 0xFF000000 into the expected value.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter lives in its own block so that painting ends before the image is returned.
        QPainter painter(&image);
        platform::TCanvas canvas(painter, size);
        paint(canvas);
    }
    return image;
}

// Counts the pixels that exactly match `color`. The result is 0 when the colour is absent, which
// is how hiddenSeriesAreNotDrawn proves that a series was left out.
int pixelsOf(const QImage& image, platform::TColor color)
{
    // toQRgb's alpha is forced opaque to match the RGB32 pixels.
    const QRgb rgb = platform::toQRgb(color) | 0xFF000000;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == rgb;
    return n;
}

// Runs over `days` days, a few a day with different rejects, so the days' OEE differ.
void fill(FakeStore& store, int days, int perDay)
{
    // Day d, run i starts at hour 6 + i and alternates line L1/L2 and shift I/II. The last
    // sampleRun argument cycles through seven values: d = 0, i = 1 gives 100 + 150 × 1 = 250.
    for (int d = 0; d < days; ++d)
        for (int i = 0; i < perDay; ++i) {
            runs::Run r
                = sampleRun(QStringLiteral("L%1").arg(i % 2 + 1), i % 2 ? QStringLiteral("II") : QStringLiteral("I"),
                    QDate(2026, 11, 1).addDays(d), {}, {}, 100 + 150 * ((d * perDay + i) % 7));
            r.description.start = QTime(6 + i, 0);
            // Example for d = 3: breakdown is 20 + 10 × 3 = 50 and working time is 270 + 12 × (9 %
            // 7) = 294 minutes.
            r.inputs.breakdownMinutes = 20 + 10 * (d % 5);
            r.inputs.workingMinutes = 270 + 12 * (d * 3 % 7);
            // Results are recomputed after the inputs change so that each stored run is consistent
            // with its own inputs.
            r.results = runs::compute(r.inputs);
            store.save(r);
        }
}

} // namespace

// Holds the chart tests. Each test gets a fresh store, message list and locale from init(), and
// cleanup() puts the previous default locale back.
class TestJournalCharts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pointsLieWhereTheirValuesSayOnTheDialsBands();
    void hiddenSeriesAreNotDrawn();
    void pointTextNamesDateLineShiftAndFigures();
    void paretoBiggestFirstAndCumulativeEndsAtHundred();
    void emptyChartsSayWhy();
    void chartsFollowTheFilterAndGrouping();
    void failingStoreShowsItsMessage();
    void keyboardWalksThePoints();
    void clickSelectsThePointsRuns();
    void clickSelectsTheGroupRow();
    void periodReportPages();
    void windowShowsBothCharts();
    void chartsAtScreenScale();

private:
    // Opens a JournalWindow over `store` and returns it with the charts already loaded.
    std::unique_ptr<journalui::JournalWindow> openWindow();

    // Reset in init(), so data that one test saves never reaches the next.
    FakeStore store;
    // Filled by `recorder` with every message text the program reports. Tests that expect silence
    // check that it is empty.
    QStringList messages;
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
    // The default locale from before init(), which cleanup() restores.
    QLocale locale;
};

// Numbers as a Polish desktop writes them.
void TestJournalCharts::init()
{
    // Saved before the Polish default replaces it, so cleanup() can restore it.
    locale = QLocale();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    store = FakeStore();
    messages.clear();
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
}

void TestJournalCharts::cleanup()
{
    QLocale::setDefault(locale);
    recorder.reset();
}

std::unique_ptr<journalui::JournalWindow> TestJournalCharts::openWindow()
{
    // The window works on the fixture's store, which outlives it because the window is destroyed
    // at the end of each test.
    auto w = std::make_unique<journalui::JournalWindow>(store);
    w->show();
    // Handles the pending show and layout events so the widgets have their sizes before the charts
    // are reloaded.
    QCoreApplication::processEvents();
    // Loaded explicitly so that counts and views can be read straight after the call returns.
    w->charts()->reload();
    return w;
}

void TestJournalCharts::pointsLieWhereTheirValuesSayOnTheDialsBands()
{
    journalui::TrendView view;
    view.points = { point(30, 90, 50, 99), point(75, 90, 85, 98), point(95, 99, 97, 99) };
    view.shown = { true, false, false, false };
    const QSize size(400, 260);
    const journalui::TrendGeometry g = journalui::layOutTrend(view.points.size(), size);
    // The value scale runs from 0 at the plot's bottom to 100 at its top. For a plot 200 pixels
    // high, 50 lands (200 + 1) / 2 = 100 pixels above the bottom.
    QCOMPARE(g.yOf(0), g.plot.Bottom);
    QCOMPARE(g.yOf(100), g.plot.Top);
    QCOMPARE(g.yOf(50), g.plot.Bottom - static_cast<int>((g.plot.Height() + 1) / 2));
    // Points are spaced left to right strictly inside the plot, never on its edges.
    QVERIFY(g.x[0] > g.plot.Left && g.x[0] < g.x[1] && g.x[1] < g.x[2] && g.x[2] < g.plot.Right);

    // Red under 65 %, yellow up to 85 %, green above, in the dial's colours.
    const platform::TGaugeFace dial;
    // Exactly three bands. The lower band reaches up to 65, the middle band spans 65 to 85, and
    // the top band reaches the plot's top.
    QCOMPARE(g.bands.size(), std::size_t { 3 });
    QCOMPARE(g.bands[0].rect.Top, g.yOf(65));
    QCOMPARE(g.bands[1].rect.Bottom, g.yOf(65));
    QCOMPARE(g.bands[1].rect.Top, g.yOf(85));
    QCOMPARE(g.bands[2].rect.Top, g.plot.Top);
    // The band colours are the dial's zone colours, tinted. Each is sampled with one value from
    // inside its band: 10, 75 and 95.
    QCOMPARE(g.bands[0].color, journalui::tint(dial.zoneColor(10)));
    QCOMPARE(g.bands[1].color, journalui::tint(dial.zoneColor(75)));
    QCOMPARE(g.bands[2].color, journalui::tint(dial.zoneColor(95)));

    const QImage image = painted(size, [&](platform::TCanvas& c) { journalui::paintTrend(c, size, view); });
    const QRgb oee = platform::toQRgb(journalui::seriesColor(TrendSeries::Oee)) | 0xFF000000;
    // Each point's centre pixel must be exactly the OEE series colour. This only works because
    // painted() draws without antialiasing.
    for (std::size_t i = 0; i < view.points.size(); ++i)
        QCOMPARE(image.pixel(g.x[i], g.yOf(view.points[i].figures.oeePercent)), oee);
    // The bands show beside the points.
    const int x = g.plot.Left + 3;
    QCOMPARE(image.pixel(x, g.yOf(45)), platform::toQRgb(g.bands[0].color) | 0xFF000000);
    QCOMPARE(image.pixel(x, g.yOf(75)), platform::toQRgb(g.bands[1].color) | 0xFF000000);
    QCOMPARE(image.pixel(x, g.yOf(90)), platform::toQRgb(g.bands[2].color) | 0xFF000000);

    // A utilisation over 100 % widens the scale rather than leaving the picture.
    view.shown = { true, true, true, true };
    view.points[0].figures.utilisationPercent = 130;
    // With utilisation at 130, the scale's top is expected at 140, so the highest point stays
    // inside the plot.
    QCOMPARE(journalui::trendTop(view), 140.0);
}

void TestJournalCharts::hiddenSeriesAreNotDrawn()
{
    journalui::TrendView view;
    view.points = { point(50, 80, 70, 90), point(60, 85, 75, 95), point(55, 70, 80, 92) };
    const QSize size(300, 200);
    // Every series is checked in turn. It must show when all four are on and vanish completely
    // when only it is off. This also requires that its colour appears nowhere else in the picture.
    for (TrendSeries s : journalui::trendSeries) {
        view.shown = { true, true, true, true };
        const auto draw = [&](platform::TCanvas& c) { journalui::paintTrend(c, size, view); };
        QVERIFY2(pixelsOf(painted(size, draw), journalui::seriesColor(s)) > 0, qPrintable(journalui::seriesName(s)));
        // `shown` is indexed by the series' enum value.
        view.shown[static_cast<std::size_t>(s)] = false;
        QCOMPARE(pixelsOf(painted(size, draw), journalui::seriesColor(s)), 0);
    }
}

void TestJournalCharts::pointTextNamesDateLineShiftAndFigures()
{
    journal::TrendPoint run = point(61.5f, 90, 70, 97.5f, QDate(2026, 12, 3));
    run.start = QTime(14, 30);
    run.line = QStringLiteral("Prasa 1");
    run.shift = QStringLiteral("II");
    run.figures.oeeText = QStringLiteral("61,50%");
    run.figures.availabilityText = QStringLiteral("90,00%");
    run.figures.utilisationText = QStringLiteral("70,00%");
    run.figures.qualityText = QStringLiteral("97,50%");
    // A single run's text gives its date and start time, line and shift on the first line,
    // followed by one line per figure using the preformatted texts.
    QCOMPARE(journalui::trendPointText(run),
        QStringLiteral("2026-12-03 14:30, linia: Prasa 1, zmiana: II\nOEE: 61,50%\nDostępność: 90,00%\n"
                       "Wykorzystanie: 70,00%\nJakość: 97,50%"));

    // A runId of 0 plus a group name turns the point into a group. Its text then names the week,
    // the date range and the run count. The empty line shows as the word for "various" rather than
    // a blank.
    journal::TrendPoint week = run;
    week.runId = 0;
    week.figures.group = QStringLiteral("2026-W49");
    week.figures.runs = 12;
    week.firstDate = QDate(2026, 11, 30);
    week.lastDate = QDate(2026, 12, 6);
    week.line.clear();
    QVERIFY(journalui::trendPointText(week).startsWith(
        QStringLiteral("Tydzień 2026-W49 (2026-11-30 – 2026-12-06), 12 przebiegów, linia: różne, zmiana: II\n")));
}

void TestJournalCharts::paretoBiggestFirstAndCumulativeEndsAtHundred()
{
    const std::vector<journal::Loss> losses {
        { LossCause::PlannedStoppages, 600, 2 },
        { LossCause::Changeover, 0, 0 },
        { LossCause::UnplannedStoppages, 1800, 3 },
        { LossCause::Breakdowns, 600, 1 },
        { LossCause::UtilisationLoss, 3000, 4 },
        { LossCause::QualityLoss, 7, 1 },
    };
    const journalui::ParetoGeometry g = journalui::layOutPareto(losses, QSize(500, 300));
    // 600 + 0 + 1800 + 600 + 3000 + 7 = 6007 seconds lost in total.
    QCOMPARE(g.totalSeconds, std::int64_t { 6007 });
    std::vector<LossCause> order;
    for (const journalui::ParetoBar& b : g.bars)
        order.push_back(b.loss.cause);
    // No bar for a cause without lost time; equal minutes keep the causes' order.
    QCOMPARE(order,
        (std::vector<LossCause> { LossCause::UtilisationLoss, LossCause::UnplannedStoppages,
            LossCause::PlannedStoppages, LossCause::Breakdowns, LossCause::QualityLoss }));
    // Bars never grow from left to right. The cumulative line strictly rises in value, so its
    // points never move down on screen.
    for (std::size_t i = 1; i < g.bars.size(); ++i) {
        QVERIFY(g.bars[i].rect.Height() <= g.bars[i - 1].rect.Height());
        QVERIFY(g.bars[i].cumulativePercent > g.bars[i - 1].cumulativePercent);
        QVERIFY(g.bars[i].cumulativeAt.Y <= g.bars[i - 1].cumulativeAt.Y);
    }
    QCOMPARE(g.bars.back().cumulativePercent, 100.0);
    // The cumulative line ends at 100 % on the plot's top edge.
    QCOMPARE(g.bars.back().cumulativeAt.Y, g.plot.Top);
    // The tallest bar is 3000 s = 50 minutes, scaled against scaleMinutes over the plot's height.
    QCOMPARE(g.bars.front().rect.Height(), std::int64_t { qRound(50.0 / g.scaleMinutes * g.plot.Height()) });
    // A point one pixel inside bar 1's left edge and just above the bottom hits bar 1.
    QCOMPARE(journalui::paretoBarAt(g, QPoint(g.bars[1].rect.Left + 1, g.plot.Bottom - 1)), 1);

    // 1800 s is 30.0 minutes, and 1800 / 6007 ≈ 29.97 %, which rounds to 30.0 %. Polish uses a
    // decimal comma and a different plural form for 3 runs than for 1 run.
    QCOMPARE(journalui::lossText(g.bars[1].loss, g.totalSeconds),
        QStringLiteral("Postoje nieplanowane\n30,0 min, 30,0 % strat\nw 3 przebiegach"));
    // 90000 s is 1500 minutes, written with the locale's group separator, and it is 50 % of
    // 180000.
    QCOMPARE(journalui::lossText({ LossCause::QualityLoss, 90000, 1 }, 180000),
        QStringLiteral("Strata jakości\n1") + QLocale().groupSeparator()
            + QStringLiteral("500,0 min, 50,0 % strat\nw 1 przebiegu"));
}

void TestJournalCharts::emptyChartsSayWhy()
{
    const QSize size(320, 200);
    // A default TrendView has no points, and the Pareto view's only loss is zero. Both charts
    // therefore have nothing to plot.
    const QImage trend = painted(size, [&](platform::TCanvas& c) { journalui::paintTrend(c, size, {}); });
    const QImage noLosses = painted(size, [&](platform::TCanvas& c) {
        journalui::paintPareto(c, size, { { { LossCause::Breakdowns, 0, 0 } }, -1, {} });
    });
    for (const QImage& image : { trend, noLosses }) {
        // The message is written in the middle of the plot.
        const QImage middle = image.copy(QRect(size.width() / 4, size.height() / 2 - 12, size.width() / 2, 24));
        int dark = 0;
        for (int y = 0; y < middle.height(); ++y)
            for (int x = 0; x < middle.width(); ++x)
                dark += qGray(middle.pixel(x, y)) < 128;
        QVERIFY(dark > 20);
    }
    QVERIFY(journalui::layOutPareto({ { LossCause::Breakdowns, 0, 0 } }, size).bars.empty());
    // A total of zero still formats as 0.0 minutes and 0.0 %.
    QCOMPARE(journalui::lossText({ LossCause::Breakdowns, 0, 0 }, 0),
        QStringLiteral("Awarie\n0,0 min, 0,0 % strat\nw 0 przebiegach"));
    // A picture too small for its margins draws no point outside itself.
    const journalui::TrendGeometry tiny = journalui::layOutTrend(3, QSize(10, 10));
    // Even a 10 × 10 picture keeps a non-empty plot rectangle for its points.
    QVERIFY(!tiny.plot.IsEmpty());
}

void TestJournalCharts::chartsFollowTheFilterAndGrouping()
{
    fill(store, 10, 3);
    const auto w = openWindow();
    journalui::TrendWidget* trend = w->charts()->trend();
    // 10 days × 3 runs give 30 trend points. The small store keeps the chart under its cap, so no
    // note is shown.
    QCOMPARE(trend->count(), 30);
    QVERIFY(trend->view().note.isEmpty());
    QCOMPARE(w->charts()->pareto()->count(), 6);

    w->groupingField()->setCurrentIndex(w->groupingField()->findText(journalui::groupingName(journal::Grouping::Day)));
    // Grouped by day, the 30 runs fold into 10 points. QTRY waits because the reload may happen
    // after the combo box changes.
    QTRY_COMPARE(trend->count(), 10);
    // A day's point is its roll-up from summed times, the same as its row in the table.
    const std::vector<journal::RollUp> days = store.groups({}, journal::Grouping::Day);
    // Each day's OEE must equal the store's day roll-up, which is computed from summed times
    // rather than an average of the runs' percentages.
    QCOMPARE(trend->view().points[3].figures.oeePercent, days[3].oeePercent);
    QCOMPARE(trend->view().points[3].figures.runs, std::int64_t { 3 });

    w->groupingField()->setCurrentIndex(0);
    w->lineField()->setEditText(QStringLiteral("L1"));
    w->refresh();
    // fill() gives the even-numbered run of each day, i = 0 and 2, to L1. That makes 2 × 10 = 20
    // runs.
    QTRY_COMPARE(trend->count(), 20);

    // Only the latest runs when there are more, and the chart says so.
    w->lineField()->setEditText(QString());
    // Another 200 days are added on top of the first 10, which is more runs than maxRuns.
    fill(store, 200, 3);
    w->refresh();
    QTRY_COMPARE(trend->count(), journalui::JournalCharts::maxRuns);
    // The note names the cap, and the last point belongs to the newest day, so the newest runs are
    // the ones kept.
    QVERIFY(trend->view().note.contains(QString::number(journalui::JournalCharts::maxRuns)));
    QCOMPARE(trend->view().points.back().firstDate, QDate(2026, 11, 1).addDays(199));

    // A filter that leaves nothing empties both charts.
    w->searchField()->setText(QStringLiteral("nic takiego"));
    w->refresh();
    QTRY_COMPARE(trend->count(), 0);
    // Both charts go empty when the search matches nothing.
    QCOMPARE(w->charts()->pareto()->count(), 0);
}

void TestJournalCharts::failingStoreShowsItsMessage()
{
    fill(store, 2, 2);
    const auto w = openWindow();
    // The store fails only after the window has opened, so it is the reload that meets the error.
    store.failing = true;
    w->charts()->reload();
    QVERIFY(w->charts()->trend()->view().message.contains(QStringLiteral("serwer nie odpowiada")));
    QVERIFY(w->charts()->pareto()->view().message.contains(QStringLiteral("serwer nie odpowiada")));
    // The error empties the trend, and its text is shown in both chart views and in the trend's
    // status line.
    QCOMPARE(w->charts()->trend()->count(), 0);
    QVERIFY(w->charts()->trendStatus()->text().contains(QStringLiteral("serwer nie odpowiada")));
    // The charts paint their message; nothing else is shown for them.
    QVERIFY(!w->charts()->grab().isNull());
    // The error is painted in the charts only; it is not sent through the message handler.
    QVERIFY(messages.isEmpty());
}

void TestJournalCharts::keyboardWalksThePoints()
{
    // Four days with one run each give points 0 to 3.
    fill(store, 4, 1);
    const auto w = openWindow();
    journalui::TrendWidget* trend = w->charts()->trend();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    trend->setFocus();
    QVERIFY(trend->hasFocus());
    // Focus marks the latest point.
    QCOMPARE(trend->current(), 3);
    QTest::keyClick(trend, Qt::Key_Left);
    QCOMPARE(trend->current(), 2);
    // Home moves to index 0. The following Left stays at 0 instead of wrapping around.
    QTest::keyClick(trend, Qt::Key_Home);
    QTest::keyClick(trend, Qt::Key_Left);
    QCOMPARE(trend->current(), 0);
    QTest::keyClick(trend, Qt::Key_Right);
    QCOMPARE(trend->current(), 1);
    // The status line holds two lines of text for the current point, which here is the second
    // day's run on L1, shift I, starting at hour 6.
    QCOMPARE(w->charts()->trendStatus()->text().split(u'\n').size(), 2);
    QVERIFY(w->charts()->trendStatus()->text().startsWith(QStringLiteral("2026-11-02 06:00, linia: L1, zmiana: I")));

    // Enter selects the point's run in the table.
    QTest::keyClick(trend, Qt::Key_Return);
    // Enter makes the table's current row the run of the current point.
    QCOMPARE(w->runs()->run(w->table()->currentIndex().row()).id, trend->view().points[1].runId);

    journalui::ParetoWidget* pareto = w->charts()->pareto();
    // The Pareto chart is on the second tab. Home selects its first bar, and the status line then
    // starts with that bar's first line of text.
    w->charts()->tabs()->setCurrentIndex(1);
    pareto->setFocus();
    QTest::keyClick(pareto, Qt::Key_Home);
    QVERIFY(w->charts()->paretoStatus()->text().startsWith(pareto->itemText(0).section(u'\n', 0, 0)));
}

void TestJournalCharts::clickSelectsThePointsRuns()
{
    // More runs than a page, the table sorted so the oldest come last: the run clicked is
    // fetched into the table.
    fill(store, 150, 3);
    const auto w = openWindow();
    journalui::TrendWidget* trend = w->charts()->trend();
    // 150 days × 3 runs give 450 points, more than the table loads as one page.
    QCOMPARE(trend->count(), 450);
    QVERIFY(w->runs()->rowCount() < 450);
    const journalui::TrendGeometry g = trend->geometry();
    const int first = 0;
    // A click on the oldest point, which is the one least likely to be among the table's loaded
    // rows.
    const QPoint at(g.x[first], g.yOf(trend->view().points[first].figures.oeePercent));
    QTest::mouseClick(trend, Qt::LeftButton, {}, at);
    QCOMPARE(trend->current(), first);
    const QModelIndex current = w->table()->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(w->runs()->run(current.row()).id, trend->view().points[first].runId);
    // Selecting the run selects exactly one table row.
    QCOMPARE(w->table()->selectionModel()->selectedRows().size(), 1);
    // A click beside the plot selects nothing new.
    QTest::mouseClick(trend, Qt::LeftButton, {}, QPoint(2, 2));
    // A click in the corner, outside the plot, leaves the current row where it was.
    QCOMPARE(w->table()->currentIndex(), current);
}

void TestJournalCharts::clickSelectsTheGroupRow()
{
    fill(store, 5, 2);
    const auto w = openWindow();
    w->groupingField()->setCurrentIndex(w->groupingField()->findText(journalui::groupingName(journal::Grouping::Day)));
    // The charts are reloaded explicitly after the grouping change, so the count can be read at
    // once.
    w->charts()->reload();
    journalui::TrendWidget* trend = w->charts()->trend();
    QCOMPARE(trend->count(), 5);
    const journalui::TrendGeometry g = trend->geometry();
    // The click lands at the third point's x but near the top of the plot, not on the point
    // itself. The column alone decides the group: the third day.
    QTest::mouseClick(trend, Qt::LeftButton, {}, QPoint(g.x[2], g.plot.Top + 5));
    const QModelIndex current = w->table()->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(w->groups()->group(current.row()).group, QStringLiteral("2026-11-03"));
}

void TestJournalCharts::periodReportPages()
{
    // 60 days × 5 runs give 300 runs for the period report.
    fill(store, 60, 5);
    const journalui::PeriodQuery runsQuery { {}, journal::Grouping::None, {} };
    const QDateTime made(QDate(2026, 12, 13), QTime(10, 0));
    const journalui::PeriodReport r = journalui::buildPeriodReport(store, runsQuery, made);
    QCOMPARE(r.runs.size(), std::size_t { 300 });
    QCOMPARE(r.total.runs, std::int64_t { 300 });
    const int perPage = journalui::periodRowsPerPage();
    QVERIFY(perPage > 30);
    // One page comes before the rows, and the rows need ceil(300 / perPage) pages. For example,
    // perPage = 40 gives 1 + 8 = 9 pages.
    QCOMPARE(journalui::periodPageCount(r), 1 + (300 + perPage - 1) / perPage);
    for (int page = 0; page < journalui::periodPageCount(r); ++page) {
        // Each page is painted at half size into an image that starts black.
        QImage image(document::pageUnits / 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.scale(0.5, 0.5);
            journalui::paintPeriodPage(painter, r, page);
        }
        // A white corner shows the page painted its own background. Comparing with a blank image
        // proves that something was drawn on every page.
        QCOMPARE(image.pixel(2, 2), qRgb(255, 255, 255));
        QVERIFY2(image != QImage(image.size(), QImage::Format_RGB32), qPrintable(QString::number(page)));
    }

    // Grouped, the table holds the groups; the PDF goes out through the actions.
    const journalui::PeriodReport weeks
        = journalui::buildPeriodReport(store, { {}, journal::Grouping::Week, {} }, made);
    QCOMPARE(weeks.groups.size(), store.groups({}, journal::Grouping::Week).size());
    // Grouped by week, the report takes two pages and has one trend point per group.
    QCOMPARE(journalui::periodPageCount(weeks), 2);
    QCOMPARE(weeks.trend.points.size(), weeks.groups.size());

    const auto w = openWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("okres.pdf"));
    journalui::PeriodReportActions* actions = w->charts()->periodReport();
    QString proposed;
    // The file chooser is replaced: it records the name the program proposes and returns a path in
    // the temporary folder.
    actions->setFileChooser([&](QWidget*, const QString&, const QString& p, const QString&) {
        proposed = p;
        return path;
    });
    actions->savePdfAction()->trigger();
    QVERIFY(QFileInfo(proposed).fileName().startsWith(QStringLiteral("raport-okresu-OEE-")));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The PDF has one page object per page of the ungrouped report, because the window opens
    // ungrouped.
    QCOMPARE(bytes.count("/Type /Page\n"), journalui::periodPageCount(r));
    // When OEE_CHART_SHOTS names a folder, a copy of the PDF is left there.
    if (const QString shots = qEnvironmentVariable("OEE_CHART_SHOTS"); !shots.isEmpty())
        QFile::copy(path, QDir(shots).filePath(QStringLiteral("period-report.pdf")));
    QVERIFY(messages.isEmpty());

    // A failing journal writes nothing and says why.
    store.failing = true;
    // The earlier PDF is removed first, so the check below sees only what this attempt wrote.
    QFile::remove(path);
    actions->savePdfAction()->trigger();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(messages, QStringList { QStringLiteral("serwer nie odpowiada") });
}

void TestJournalCharts::windowShowsBothCharts()
{
    fill(store, 21, 3);
    const auto w = openWindow();
    w->groupingField()->setCurrentIndex(w->groupingField()->findText(journalui::groupingName(journal::Grouping::Day)));
    w->charts()->reload();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    journalui::JournalCharts* charts = w->charts();
    // The check requires a real layout, not a collapsed widget.
    QVERIFY(charts->width() > 300);
    const QImage trend = charts->trend()->grab().toImage();
    // The grab must keep the window's device pixel ratio.
    QCOMPARE(trend.devicePixelRatio(), w->devicePixelRatioF());
    // Drawn at the screen's resolution, not enlarged.
    QCOMPARE(trend.width(), qRound(charts->trend()->width() * w->devicePixelRatioF()));
    charts->trend()->setCurrent(8);
    // Point 8 is the ninth day, whose three runs come from both lines.
    QVERIFY(charts->trendStatus()->text().startsWith(QStringLiteral("Dzień 2026-11-09, 3 przebiegi, linia: różne")));
    const QString shots = qEnvironmentVariable("OEE_CHART_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString suffix
            = w->devicePixelRatioF() == 1 ? QString() : QStringLiteral("-%1").arg(w->devicePixelRatioF() * 100);
        w->grab().save(QDir(shots).filePath(QStringLiteral("journal-charts%1.png").arg(suffix)));
        charts->tabs()->setCurrentIndex(1);
        w->grab().save(QDir(shots).filePath(QStringLiteral("journal-losses%1.png").arg(suffix)));
    }
}

// The window again in a program whose screen is scaled as a desktop at 125 % and 200 %.
void TestJournalCharts::chartsAtScreenScale()
{
    // A process that already runs with a scale factor skips this case.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QSKIP("already scaled");
    // windowShowsBothCharts is rerun at each scale through failureAtScreenScale. Any failure text
    // it returns fails this test.
    for (double scale : { 1.25, 2.0 })
        if (const std::optional<QByteArray> failure
            = failureAtScreenScale(scale, { QStringLiteral("windowShowsBothCharts") }))
            QFAIL(failure->constData());
}

#include "tst_journal_charts.moc"

// Returns the same function-local TestJournalCharts object, created on the first call.
QObject* journalChartTests()
{
    static TestJournalCharts t;
    return &t;
}
