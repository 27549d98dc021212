/*
 * Turns one recalculation into a widget-free report and renders it for other programs. build runs
 * the calculation and then fills every Report field: input rows under the window's own captions,
 * result rows from the computed texts, the OEE band, the dial, the formulas and the chart.
 * plainText, htmlTable, chartImage and fileName only read a built Report, so build has to come
 * first. The inputs and results keep one row order across the text, the table and the printed
 * page.
 */
#include "ui/Report.h"

#include "model/UEfektOEE.h"
#include "platform/NumberFormat.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/HtmlMarkup.h"
#include "ui/AppInfo.h"
#include "ui/RecalculationChart.h"
#include "ui/Unit1Layout.h"

#include <QPainter>
#include <QStringList>
#include <QtMath>
#include <algorithm>

namespace report {

namespace {

using recalculation::duration;
using recalculation::minutesToSeconds;

// Value colours: green for the reserve row, red for the loss rows and for the HTML consistency row
// when the times disagree.
const QColor green(0x00, 0x80, 0x00);
const QColor red(0xFF, 0x00, 0x00);

// The window's own caption of a field.
QString caption(const char* label)
{
    // Finds the labelRows entry whose name matches `label` byte for byte and returns that entry's
    // UTF-16 text.
    const auto* row = std::find_if(std::begin(unit1layout::labelRows), std::end(unit1layout::labelRows),
        [label](const auto& r) { return qstrcmp(r.name, label) == 0; });
    return QString::fromUtf16(row->text);
}

// A row for a minute count: the number as the value, "min" as the unit, and as detail the same
// time converted to seconds and written by duration.
Row minutes(const QString& name, std::int32_t value)
{
    return { name, QString::number(value), QStringLiteral("min"), duration(minutesToSeconds(value)), {} };
}

// A plain count with no detail; an empty unit leaves the name without brackets in nameWithUnit.
Row count(const QString& name, std::int32_t value, const QString& unit)
{
    return { name, QString::number(value), unit, {}, {} };
}

// The changeover item's text as plain words. A mode outside the item list, such as -1, gives an
// empty value.
QString changeoverWords(std::int32_t mode)
{
    if (mode < 0 || mode >= static_cast<std::int32_t>(std::size(unit1layout::changeoverItems)))
        return {};
    QString words = platform::markup::plainText(QString::fromUtf16(unit1layout::changeoverItems[mode])).trimmed();
    // Only one trailing colon is dropped, after the markup is removed and the text trimmed.
    if (words.endsWith(u':'))
        words.chop(1);
    return words;
}

// Puts the OEE into one of three bands by comparing it strictly with the dial's zone limits. A
// value equal to a limit falls in the middle band, so with limits 60 and 85 an OEE of 85 gives
// "60–85 % – żółty". The limits are formatted with the pattern "0".
QString bandWords(const platform::TGaugeFace& face, double oee)
{
    static const platform::NumberPattern whole(QStringLiteral("0"));
    const QString low = platform::FormatFloat(whole, face.zoneLow);
    const QString high = platform::FormatFloat(whole, face.zoneHigh);
    if (oee < face.zoneLow)
        return QStringLiteral("poniżej %1 % – czerwony").arg(low);
    if (oee > face.zoneHigh)
        return QStringLiteral("powyżej %1 % – zielony, klasa światowa").arg(high);
    return QStringLiteral("%1–%2 % – żółty").arg(low, high);
}

QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// For example, a name with unit "min" becomes "name [min]".
QString nameWithUnit(const Row& row)
{
    return row.unit.isEmpty() ? row.name : row.name + QStringLiteral(" [") + row.unit + u']';
}

// The consistency line has two lines joined by "\r\n"; a space takes its place so it fits one
// tab-separated line or one table cell.
QString oneLine(const QString& s)
{
    return QString(s).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

} // namespace

// The calculation fills `oee` first, and every result text below is read from its dWy. The dial is
// copied, and only the copy gets the run's OEE, so the caller's face is unchanged. `made` is kept
// so fileName can use the same moment.
Report build(const recalculation::Inputs& in, const platform::TGaugeFace& dial, platform::TDateTime madeAt)
{
    TEfektOEE oee;
    recalculation::calculate(oee, in);
    const recalculation::Times t = in.times();
    const Tefekt_wy& w = oee.dWy;

    Report r;
    r.title = appinfo::programName + QStringLiteral(" – raport");
    r.made = madeAt;
    r.madeAt
        = QStringLiteral("Sporządzono: ") + platform::ShortDateString(madeAt) + u' ' + platform::LongTimeString(madeAt);
    const QString pieces = QStringLiteral("szt.");
    r.inputs = {
        minutes(caption("Label2"), in.orderedMinutes),
        minutes(caption("Label3"), in.plannedMinutes),
        minutes(caption("Label4"), in.changeoverMinutes),
        minutes(caption("Label8"), in.unplannedMinutes),
        minutes(caption("Label9"), in.breakdownMinutes),
        minutes(caption("Label10"), in.workingMinutes),
        count(caption("Label11"), in.rejects, pieces),
        count(QStringLiteral("Ilość wyprodukowana"), in.quantity, pieces),
        count(caption("Label13"), in.piecesPerCycle, QStringLiteral("szt./cykl")),
        { caption("Label7"), in.cycleText, QStringLiteral("s"), {}, {} },
        count(caption("Label15"), in.breakdownCount, {}),
        { caption("Label6"), changeoverWords(in.changeoverMode), {}, {}, {} },
        minutes(QStringLiteral("Normatywny czas przezbrajania"), in.normativeMinutes),
        { QString::fromUtf16(unit1layout::omitTimeBaseCaption),
            in.omitTimeBase ? QStringLiteral("tak") : QStringLiteral("nie"), {}, {}, {} },
    };

    r.consistency = recalculation::consistencyLine(t);
    // The times count as consistent while the losses and the work together are no more than the
    // ordered time; one unit over makes htmlTable paint the line red.
    r.consistent = t.sumOfLossesAndWork() <= t.ordered;

    // Reserve and loss texts come from the computed result together with the ordered time, the
    // cycle seconds and the reject count.
    const recalculation::ReserveAndLoss times
        = recalculation::reserveAndLoss(oee, t.ordered, in.cycleSeconds, in.rejects);
    const recalculation::Breakdowns b = recalculation::breakdowns(t.breakdowns, t.ordered, in.breakdownCount);
    // Only the reserve row and the three loss rows carry a colour; every other value is drawn
    // black.
    r.results = {
        { QStringLiteral("Czas operacyjny"), times.operating, {}, {}, {} },
        { QStringLiteral("Czas operacyjny / czas zamówiony"), w.CzasOperacyjnyProcentTXT, {}, {}, {} },
        { QStringLiteral("Czas dostępny"), times.available, {}, {}, {} },
        { QStringLiteral("Dostępność"), w.DostepnoscProcentTXT, {}, {}, {} },
        { QStringLiteral("Czas wykorzystania"), times.utilised, {}, {}, {} },
        { QStringLiteral("Wykorzystanie"), w.WykorzystanieProcentTXT, {}, {}, {} },
        { QStringLiteral("Jakość"), w.JakoscProcentStr, {}, {}, {} },
        { QStringLiteral("OEE"), w.OEETXT, {}, {}, {} },
        { QStringLiteral("Rezerwa"), times.reserve, {}, {}, green },
        { QStringLiteral("Strata dostępności"), times.availabilityLoss, {}, {}, red },
        { QStringLiteral("Strata wykorzystania"), times.utilisationLoss, {}, {}, red },
        { QStringLiteral("Czas odtworzenia braków"), times.rejectRecovery, {}, {}, red },
        { QStringLiteral("MTTR – średni czas awarii"), b.mttr, {}, {}, {} },
        { QStringLiteral("MTBF – średni czas między awariami"), b.mtbf, {}, {}, {} },
    };

    r.oee = w.OEETXT;
    r.dial = dial;
    r.dial.value = w.OEE;
    // The band words and the colour come from the caller's dial zones, which the copy in r.dial
    // shares.
    r.oeeBand = bandWords(dial, w.OEE);
    r.oeeColor = dial.zoneColor(w.OEE);
    r.formulas = recalculation::formulasText(oee);
    r.chart = recalculation::chartOf(oee, t.ordered, in.omitTimeBase);
    r.footer = appinfo::programName + u' ' + appinfo::version + QStringLiteral(" · ") + appinfo::webSiteShown;
    return r;
}

// Each input row goes on its own line, then the consistency line, then each result row, all joined
// by newlines and ended with one.
QString plainText(const Report& r)
{
    QStringList lines;
    for (const Row& row : r.inputs)
        lines << nameWithUnit(row) + u'\t' + row.value;
    lines << QStringLiteral("Zgodność czasów\t") + oneLine(r.consistency);
    for (const Row& row : r.results)
        lines << nameWithUnit(row) + u'\t' + row.value;
    return lines.join(u'\n') + u'\n';
}

// A four-column table (name, value, unit, detail) in which every text is HTML-escaped. Section
// headings span all four columns, and the consistency row sits between the inputs and the results.
QString htmlTable(const Report& r)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<caption>")
        + escaped(r.title) + QStringLiteral(" (") + escaped(r.madeAt) + QStringLiteral(")</caption>\n");
    const auto section = [&html](const QString& heading) {
        html += QStringLiteral("<tr><th colspan=\"4\" align=\"left\">") + escaped(heading)
            + QStringLiteral("</th></tr>\n");
    };
    const auto row = [&html](const Row& row) {
        // An invalid colour adds no style, so the cell keeps the reader's default colour.
        const QString style
            = row.color.isValid() ? QStringLiteral(" style=\"color:%1\"").arg(row.color.name()) : QString();
        html += QStringLiteral("<tr><td>") + escaped(row.name) + QStringLiteral("</td><td align=\"right\"") + style
            + u'>' + escaped(row.value) + QStringLiteral("</td><td>") + escaped(row.unit) + QStringLiteral("</td><td>")
            + escaped(row.detail) + QStringLiteral("</td></tr>\n");
    };
    section(QStringLiteral("Dane wejściowe"));
    for (const Row& r2 : r.inputs)
        row(r2);
    // The consistency row is red only when the times disagree; QColor() is invalid and adds no
    // style.
    row({ QStringLiteral("Zgodność czasów"), oneLine(r.consistency), {}, {}, r.consistent ? QColor() : red });
    section(QStringLiteral("Wyniki"));
    for (const Row& r2 : r.results)
        row(r2);
    return html + QStringLiteral("</table>\n");
}

QImage chartImage(const Report& r, double scale)
{
    // The same unit sizes as the printed page's chart: 150 high when use_cop is set, else 120.
    const QSize units(850, r.chart.use_cop ? 150 : 120);
    // A screen's device pixel ratio is a few at most; anything else draws the pixels at 1.
    if (scale == 1 || !(scale > 0 && scale <= 8)) {
        platform::TBitmap picture;
        picture.SetSize(units.width(), units.height());
        r.chart.DrawOEE(picture.Canvas(), 20, 10);
        return picture.image();
    }
    // For example, at scale 1.5 with use_cop the picture is 1275 by 225 pixels. The painter's
    // scale lets DrawOEE keep drawing in the 850 by 150 units.
    QImage picture(qCeil(units.width() * scale), qCeil(units.height() * scale), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter lives in its own block so it finishes painting before the picture is
        // returned.
        QPainter painter(&picture);
        painter.scale(scale, scale);
        platform::TCanvas canvas(painter, units);
        r.chart.DrawOEE(canvas, 20, 10);
    }
    // Shown at the size of the picture at scale 1 by programs that read the resolution.
    constexpr double inchesPerMetre = 1 / 0.0254;
    // For example, scale 2 gives 96 × 2 / 0.0254 ≈ 7559 dots per metre, which is 192 dots per
    // inch.
    const int dotsPerMetre = qRound(96 * scale * inchesPerMetre);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    return picture;
}

// The time is formatted with hyphens and an underscore rather than colons or spaces, and the
// suffix is given without its dot.
QString fileName(platform::TDateTime madeAt, const QString& suffix)
{
    return QStringLiteral("raport-OEE-") + platform::toQDateTime(madeAt).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + u'.' + suffix;
}

} // namespace report
