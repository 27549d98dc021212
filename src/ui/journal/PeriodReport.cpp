/*
 * Builds a period report from the journal and paints it as pages for printing or for a PDF file.
 * buildPeriodReport reads into one PeriodReport the totals, then either the runs (up to
 * periodReportRuns, page by page) or the group roll-ups, and then the trend and the losses.
 * paintPeriodPage draws page 0 as the title, scope, summary and two charts. Each later page is a
 * slice of the table, and every page gets a footer. periodRowsPerPage and periodPageCount fix the
 * page split, and both the painting and periodDocument depend on it. PeriodReportActions offers
 * print and save-PDF menu entries; each builds a fresh report at the moment it is triggered.
 */
#include "ui/journal/PeriodReport.h"

#include "platform/Message.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/SmoothGauge.h"
#include "ui/AppInfo.h"
#include "ui/Fonts.h"
#include "ui/Guarded.h"
#include "ui/journal/ParetoChart.h"
#include "ui/journal/RollUpTableModel.h"
#include "ui/journal/RunTableModel.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace journalui {

namespace {

constexpr int margin = 90;
constexpr int textSize = 18;
constexpr int tableTextSize = 15;
constexpr int rowHeight = 24;
constexpr int footerHeight = 40;
// The charts are drawn at a screen's pixel size and enlarged, so their texts read on paper.
constexpr double chartScale = 1.5;
const QColor rule(0x90, 0x98, 0xA0);
const QColor grey(0x55, 0x5B, 0x63);

int contentWidth()
{
    return document::pageUnits.width() - 2 * margin;
}

int tableTop()
{
    // The 60 units below the top margin hold the table page's heading, which is drawn at the
    // margin.
    return margin + 60;
}

struct Table {
    QStringList headers;
    std::vector<bool> numeric;
    std::vector<QStringList> rows;
};

Table tableOf(const PeriodReport& r)
{
    Table t;
    if (r.grouping == journal::Grouping::None) {
        // Walks the SortColumn values from 0 through Rejects, one column each. Columns from Oee
        // onward hold numbers and are right-aligned.
        for (int c = 0; c <= static_cast<int>(journal::SortColumn::Rejects); ++c) {
            const auto column = static_cast<journal::SortColumn>(c);
            t.headers << runColumnHeader(column);
            t.numeric.push_back(column >= journal::SortColumn::Oee);
        }
        for (const journal::StoredRun& s : r.runs) {
            QStringList row;
            for (int c = 0; c < t.headers.size(); ++c)
                row << runColumnText(s.run, static_cast<journal::SortColumn>(c));
            t.rows.push_back(row);
        }
        return t;
    }
    // Grouped tables take every roll-up column; only the Group column is aligned left.
    for (int c = 0; c < RollUpTableModel::ColumnCount; ++c) {
        t.headers << rollUpHeader(static_cast<RollUpTableModel::Column>(c), r.grouping);
        t.numeric.push_back(c != RollUpTableModel::Group);
    }
    for (const journal::RollUp& g : r.groups) {
        QStringList row;
        for (int c = 0; c < t.headers.size(); ++c)
            row << rollUpText(g, static_cast<RollUpTableModel::Column>(c));
        t.rows.push_back(row);
    }
    return t;
}

// Each column as wide as its widest text, all narrowed alike to the page when too wide.
std::vector<int> columnWidths(const Table& t, const QFontMetrics& plain, const QFontMetrics& bold)
{
    std::vector<int> widths;
    for (int c = 0; c < t.headers.size(); ++c) {
        int w = bold.horizontalAdvance(t.headers[c]);
        for (const QStringList& row : t.rows)
            w = std::max(w, plain.horizontalAdvance(row[c]));
        // The 14 units cover the 4-unit inset and the 8 units of narrowing that paintTablePage
        // applies to each cell.
        widths.push_back(w + 14);
    }
    int sum = 0;
    for (int w : widths)
        sum += w;
    // Every width is scaled by the same ratio: widths of 600 and 900 on a content width of 1000
    // become 400 and 600. Integer division can leave the sum slightly under the content width.
    if (sum > contentWidth())
        for (int& w : widths)
            w = w * contentWidth() / sum;
    return widths;
}

int heading(QPainter& p, int y, const QString& text)
{
    p.setFont(arial(24, true));
    p.setPen(Qt::black);
    const int h = QFontMetrics(p.font()).height();
    p.drawText(QRect(margin, y, contentWidth(), h), Qt::AlignLeft | Qt::AlignVCenter, text);
    // Returns the y just below the heading plus an 8-unit gap, so callers can chain headings and
    // sections.
    return y + h + 8;
}

int paintTitle(QPainter& p, const PeriodReport& r)
{
    p.setFont(arial(36, true));
    p.setPen(Qt::black);
    const int h = QFontMetrics(p.font()).height();
    // The title and the creation time share one box, the title aligned left and the time aligned
    // right, both on its bottom edge.
    p.drawText(QRect(margin, margin, contentWidth(), h), Qt::AlignLeft | Qt::AlignBottom, r.title);
    p.setFont(arial(textSize));
    p.drawText(QRect(margin, margin, contentWidth(), h), Qt::AlignRight | Qt::AlignBottom, r.madeAt);
    const int y = margin + h + 10;
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(margin, y, margin + contentWidth(), y);
    return y + 20;
}

void paintFooter(QPainter& p, const PeriodReport& r, int page)
{
    p.setFont(arial(14));
    p.setPen(grey);
    const int top = document::pageUnits.height() - margin / 2 - 20;
    p.drawLine(margin, top - 6, margin + contentWidth(), top - 6);
    const QRect box(margin, top, contentWidth(), 24);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, r.footer);
    p.drawText(
        box, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Strona %1 z %2").arg(page + 1).arg(periodPageCount(r)));
}

int paintSummary(QPainter& p, const PeriodReport& r, int y)
{
    using C = RollUpTableModel::Column;
    // Nine values set out three per row: i % 3 picks the column and i / 3 the row, and the
    // function returns y below the three rows.
    const C columns[] = { C::Runs, C::Oee, C::Availability, C::Utilisation, C::Quality, C::Ordered, C::Working,
        C::Produced, C::Rejects };
    p.setFont(arial(textSize));
    const int h = QFontMetrics(p.font()).height() + 8;
    const int width = contentWidth() / 3;
    const platform::TGaugeFace dial;
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const int x = margin + static_cast<int>(i % 3) * width;
        const int top = y + static_cast<int>(i / 3) * h;
        p.setPen(Qt::black);
        p.drawText(QRect(x, top, width - 150, h), Qt::AlignLeft | Qt::AlignVCenter,
            rollUpHeader(columns[i], journal::Grouping::None));
        // Only the OEE value, and only when there are runs, is bold and coloured with a darkened
        // version of the gauge face's zone colour for that percentage.
        const bool oee = columns[i] == C::Oee && r.total.runs > 0;
        p.setPen(oee ? dial.zoneColor(r.total.oeePercent).darker(130) : QColor(Qt::black));
        p.setFont(arial(textSize, oee));
        p.drawText(
            QRect(x + width - 160, top, 140, h), Qt::AlignRight | Qt::AlignVCenter, rollUpText(r.total, columns[i]));
        p.setFont(arial(textSize));
        p.setPen(QPen(rule, 1));
        p.drawLine(x, top + h, x + width - 20, top + h);
    }
    return y + 3 * h + 24;
}

template <typename Paint> int paintChart(QPainter& p, int y, int height, Paint paint)
{
    const QSize pixels(static_cast<int>(contentWidth() / chartScale), static_cast<int>(height / chartScale));
    p.save();
    p.translate(margin, y);
    p.scale(chartScale, chartScale);
    {
        platform::TCanvas canvas(p, pixels);
        paint(canvas, pixels);
    }
    p.restore();
    return y + height + 24;
}

void paintFirstPage(QPainter& p, const PeriodReport& r)
{
    int y = paintTitle(p, r);
    p.setFont(arial(textSize));
    p.setPen(Qt::black);
    // The scope text wraps within the content width; the 1000-unit height is only an allowance,
    // and y continues below the text's real bottom.
    const QRect scope
        = QFontMetrics(p.font()).boundingRect(QRect(margin, y, contentWidth(), 1000), Qt::TextWordWrap, r.scope);
    p.drawText(scope, Qt::TextWordWrap, r.scope);
    y = scope.bottom() + 20;
    y = heading(p, y, QStringLiteral("Podsumowanie"));
    y = paintSummary(p, r, y);
    y = heading(p, y, QStringLiteral("Trend OEE"));
    y = paintChart(p, y, 500, [&r](platform::TCanvas& c, QSize size) { paintTrend(c, size, r.trend); });
    y = heading(p, y, QStringLiteral("Straty według przyczyn"));
    // No bar is highlighted, and the message is empty, so the bars are drawn unless there are no
    // losses.
    const ParetoView losses { r.losses, -1, {} };
    paintChart(p, y, 420, [&losses](platform::TCanvas& c, QSize size) { paintPareto(c, size, losses); });
}

void paintTablePage(QPainter& p, const PeriodReport& r, const Table& t, int first)
{
    const QFont plain = arial(tableTextSize);
    const QFont bold = arial(tableTextSize, true);
    // The widths are measured over every row of the table, not just this page's rows, so every
    // table page shares the same columns.
    const std::vector<int> widths = columnWidths(t, QFontMetrics(plain), QFontMetrics(bold));
    const QString title = r.grouping == journal::Grouping::None
        ? QStringLiteral("Przebiegi")
        : QStringLiteral("Grupowanie: ") + groupingName(r.grouping);
    // The heading repeats on each table page and carries the note when the run list was cut short.
    heading(p, margin, r.tableNote.isEmpty() ? title : title + QStringLiteral(" (") + r.tableNote + u')');
    int y = tableTop();
    // Each call draws one row, advances y by a row height and rules a line under it as wide as the
    // cells drawn.
    const auto row = [&](const QStringList& cells, const QFont& font) {
        p.setFont(font);
        p.setPen(Qt::black);
        int x = margin;
        for (int c = 0; c < cells.size(); ++c) {
            const int w = widths[static_cast<std::size_t>(c)];
            const Qt::Alignment align = t.numeric[static_cast<std::size_t>(c)] ? Qt::AlignRight : Qt::AlignLeft;
            p.drawText(QRect(x + 4, y, w - 8, rowHeight), align | Qt::AlignVCenter, cells[c]);
            x += w;
        }
        y += rowHeight;
        p.setPen(QPen(rule, 1));
        p.drawLine(margin, y, x, y);
    };
    row(t.headers, bold);
    // Clamps the slice, so the last page may hold fewer rows.
    const int last = std::min(static_cast<int>(t.rows.size()), first + periodRowsPerPage());
    for (int i = first; i < last; ++i)
        row(t.rows[static_cast<std::size_t>(i)], plain);
}

QString scopeWords(const PeriodQuery& q)
{
    const journal::Filter& f = q.filter;
    const QString any = QStringLiteral("wszystkie");
    QString period;
    if (f.from.isValid() && f.to.isValid())
        period = f.from.toString(Qt::ISODate) + QStringLiteral(" – ") + f.to.toString(Qt::ISODate);
    else if (f.from.isValid())
        period = QStringLiteral("od ") + f.from.toString(Qt::ISODate);
    else if (f.to.isValid())
        period = QStringLiteral("do ") + f.to.toString(Qt::ISODate);
    else
        period = QStringLiteral("cały dziennik");
    QStringList parts { QStringLiteral("Okres: ") + period,
        QStringLiteral("linia: ") + (f.line.isEmpty() ? any : f.line),
        QStringLiteral("zmiana: ") + (f.shift.isEmpty() ? any : f.shift) };
    if (!f.text.isEmpty())
        parts << QStringLiteral("szukane: „%1”").arg(f.text);
    parts << QStringLiteral("grupowanie: ") + groupingName(q.grouping).toLower();
    return parts.join(QStringLiteral("; "));
}

} // namespace

PeriodReport buildPeriodReport(journal::Store& store, const PeriodQuery& q, const QDateTime& made)
{
    PeriodReport r;
    r.title = appinfo::programName + QStringLiteral(" – raport okresu");
    r.made = made;
    r.madeAt = QStringLiteral("Sporządzono: ") + made.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    r.scope = scopeWords(q);
    r.grouping = q.grouping;
    r.total = store.total(q.filter);
    if (q.grouping == journal::Grouping::None) {
        std::optional<journal::PagePosition> after;
        while (r.runs.size() < static_cast<std::size_t>(periodReportRuns)) {
            std::vector<journal::StoredRun> page = store.page(q.filter, q.sort, after, RunTableModel::pageSize);
            if (page.empty())
                break;
            // The position is taken before the runs are moved out of the page, because page.back()
            // is moved-from afterwards.
            after = store.positionOf(page.back(), q.sort);
            // A page shorter than the page size means the journal has no more matching runs, so no
            // further read is needed.
            const bool last = page.size() < static_cast<std::size_t>(RunTableModel::pageSize);
            for (journal::StoredRun& s : page)
                if (r.runs.size() < static_cast<std::size_t>(periodReportRuns))
                    r.runs.push_back(std::move(s));
            if (last)
                break;
        }
        // When the cap or a short read leaves fewer runs than the total counts, the table is
        // labelled as showing only the first of them, in table order.
        if (r.total.runs > static_cast<std::int64_t>(r.runs.size()))
            r.tableNote = QStringLiteral("pierwsze %1 z %2 w kolejności tabeli").arg(r.runs.size()).arg(r.total.runs);
    } else {
        r.groups = store.groups(q.filter, q.grouping);
    }
    // The trend is read with the same run cap as the table.
    r.trend = readTrend(store, q.filter, q.grouping, periodReportRuns);
    r.losses = paretoOrder(store.losses(q.filter));
    r.footer = appinfo::programName + u' ' + appinfo::version + QStringLiteral(" · ") + appinfo::webSiteShown;
    return r;
}

int periodRowsPerPage()
{
    const int bottom = document::pageUnits.height() - margin - footerHeight;
    // The rows that fit between the table's top and the space reserved above the footer, minus one
    // for the header row.
    return (bottom - tableTop()) / rowHeight - 1;
}

int periodPageCount(const PeriodReport& r)
{
    const std::size_t rows = r.grouping == journal::Grouping::None ? r.runs.size() : r.groups.size();
    const auto perPage = static_cast<std::size_t>(periodRowsPerPage());
    // One first page, plus the rows divided by the rows per page and rounded up; a report with no
    // rows has only the first page.
    return 1 + static_cast<int>((rows + perPage - 1) / perPage);
}

void paintPeriodPage(QPainter& p, const PeriodReport& r, int page)
{
    p.save();
    // The whole page is filled white before anything is drawn on it.
    p.fillRect(QRect(QPoint(0, 0), document::pageUnits), Qt::white);
    if (page == 0)
        paintFirstPage(p, r);
    else
        paintTablePage(p, r, tableOf(r), (page - 1) * periodRowsPerPage());
    paintFooter(p, r, page);
    p.restore();
}

document::Document periodDocument(const PeriodReport& r)
{
    return { r.title, r.footer, periodPageCount(r),
        [&r](QPainter& painter, int page) { paintPeriodPage(painter, r, page); } };
}

QString periodFileName(const QDateTime& made)
{
    return QStringLiteral("raport-okresu-OEE-") + made.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".pdf");
}

PeriodReportActions::PeriodReportActions(QWidget* window, journal::Store& store, QuerySource query)
    : QObject(window)
    , window_(window)
    , store_(store)
    , query_(std::move(query))
    , chooseFile_(document::chooseWithDialog)
    , menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("PeriodReportMenu"));
    print_ = menu_->addAction(QStringLiteral("Drukuj raport okresu…"));
    onEvent(this, print_, &QAction::triggered, &PeriodReportActions::print);
    savePdf_ = menu_->addAction(QStringLiteral("Zapisz raport okresu PDF…"));
    onEvent(this, savePdf_, &QAction::triggered, &PeriodReportActions::savePdf);
}

PeriodReportActions::~PeriodReportActions() = default;

std::optional<PeriodReport> PeriodReportActions::current() const
{
    try {
        // The query is read anew on each call, so the report follows the fields as they are at
        // that moment.
        return buildPeriodReport(store_, query_(), QDateTime::currentDateTime());
    } catch (const journal::Error& e) {
        platform::ShowMessage(e.message());
        return std::nullopt;
    }
}

void PeriodReportActions::print()
{
    if (const std::optional<PeriodReport> r = current())
        document::printWithPreview(window_, periodDocument(*r), setUpPrinter_);
}

void PeriodReportActions::savePdf()
{
    const std::optional<PeriodReport> r = current();
    if (!r)
        return;
    document::saveAs(window_, chooseFile_, QStringLiteral("Zapisz raport okresu PDF"), periodFileName(r->made),
        QStringLiteral("Dokument PDF (*.pdf)"), [&r] { return document::pdf(periodDocument(*r)); });
}

} // namespace journalui
