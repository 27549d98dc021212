/*
 * Computes the OEE figures of one production run from TEfektOEE's inputs, and for each step builds
 * its formula texts with the actual values, both plain and in label mark-up. policz runs the steps
 * in a fixed order because each reads what the one before stored in dWy: operating time comes from
 * the ordered time, availability from the operating time and utilisation from the availability
 * time. Quality follows, and the overall result is the product of the three percentages. The
 * changeover mode decides which changeover item, if any, the operating and availability formulas
 * deduct and show. Texts are assembled in the local Text buffer with number settings read once per
 * calculation.
 */
#include "model/UEfektOEE.h"

#include "platform/NumberFormat.h"
#include "util/TmyStr.h"
#include "util/Tmysystem.h"
#include "util/Tmytime.h"

#include <QStringBuilder>
#include <QStringList>
#include <algorithm>

using platform::add32;
using platform::sub32;

namespace {

// P: part as a percentage of whole.
float percentOf(std::int64_t whole, std::int64_t part)
{
    return Tmysystem::procent(whole, part);
}

// The patterns of the results, parsed once.
const platform::NumberPattern percentPattern(QStringLiteral("#00.00%"));
// qualityPattern formats JakoscProcent, countPattern the piece counts inside the quality formula,
// and oeePattern the OEE; percentPattern serves the other three percentages.
const platform::NumberPattern qualityPattern(QStringLiteral("0.00%"));
const platform::NumberPattern countPattern(QStringLiteral("0"));
const platform::NumberPattern oeePattern(QStringLiteral("##0.00%"));

// T: a duration as text, made once where the texts show it twice.
using Duration = Tmytime::DurationText;
// B: a duration in brackets.
struct Bracketed {
    // Holds only a reference, so a Bracketed must be written in the statement that made it while
    // its Duration is still alive; every use below does so.
    const Duration& duration;
};
Bracketed bracketed(const Duration& d)
{
    return { d };
}

// One text of the results, written piece by piece into room made once: the texts are
// rebuilt on every keystroke, and each piece written in place saves a text of its own.
// F, a number in a number-format pattern with the user's separators, is written by number().
class Text {
public:
    // Room for the longest text of its kind with durations of a few days; a longer one grows.
    explicit Text(qsizetype room)
        : text_(room, Qt::Uninitialized)
    {
    }

    // text_.size() is the room and used_ the length: the positions past used_ are spare and
    // uninitialised until written. For example, with room 128, 120 used and a piece of 20,
    // grow(20) widens the room to max(256, 140) = 256.
    Text& operator<<(QStringView piece)
    {
        if (text_.size() - used_ < piece.size())
            grow(piece.size());
        std::copy_n(piece.data(), piece.size(), text_.data() + used_);
        used_ += piece.size();
        return *this;
    }
    // The view points at the by-value parameter, which lives until the write returns.
    Text& operator<<(char16_t c) { return *this << QStringView(&c, 1); }
    Text& operator<<(const Bracketed& b) { return *this << u'[' << b.duration.view() << u']'; }
    // AppendFormatFloat appends at the true end, so the spare room is cut off first, the number is
    // appended and used_ moved past it. Then the room is restored to at least its former size, so
    // later pieces keep writing in place.
    Text& number(const platform::NumberPattern& pattern, platform::extended v, const platform::FormatSettings& settings)
    {
        const qsizetype room = text_.size();
        text_.truncate(used_);
        platform::AppendFormatFloat(text_, pattern, v, settings);
        used_ = text_.size();
        text_.resize(std::max(room, used_));
        return *this;
    }

    // Cuts the spare room off before handing the text over; each Text below is taken once, after
    // its last piece.
    QString take()
    {
        text_.truncate(used_);
        used_ = 0;
        return std::move(text_);
    }

private:
    // Doubles the room, or grows it to exactly what this piece needs when doubling is not enough.
    void grow(qsizetype more) { text_.resize(std::max(2 * text_.size(), used_ + more)); }

    QString text_;
    qsizetype used_ = 0;
};

constexpr qsizetype plainRoom = 128;
constexpr qsizetype markupRoom = 384;

// Makes a separate string, for results stored in fields of their own rather than written into a
// formula.
QString formatted(
    const platform::NumberPattern& pattern, platform::extended v, const platform::FormatSettings& settings)
{
    return platform::FormatFloat(pattern, v, settings);
}

// Mark-up pieces, built once.
const QString indent = QStringLiteral("<ind=\"170\">");

// Wraps the text in bold with the colour name clblue (red uses clred) as the label mark-up
// expects.
QString blue(const QString& s)
{
    return QStringLiteral("<font color=\"clblue\" ><b>") % s % QStringLiteral("</b></font>");
}
QString red(const QString& s)
{
    return QStringLiteral("<font color=\"clred\" ><b>") % s % QStringLiteral("</b></font>");
}

// Built once when the program starts, after indent and the patterns above, and reused by every
// calculation.
const QString operatingName = blue(QStringLiteral("Cz.Operacyjny"));
const QString orderedName = blue(QStringLiteral("Cz.Zamówiony"));
const QString plannedName = red(QStringLiteral("Cz.P. Planowanego"));
const QString availableName = blue(QStringLiteral("Cz.Dostępny"));
const QString breakdownsName = red(QStringLiteral("Cz.Awarii"));
const QString unplannedName = red(QStringLiteral("Cz.P.NiePlanowego"));
const QString utilisationName = blue(QStringLiteral("Cz.Wykorzystania"));
const QString qualityName = blue(QStringLiteral("Jakość"));
const QString rejectsName = red(QStringLiteral("Braki"));
// Appended to the utilisation formula when workingExceedsAvailable holds; plainWarnings gives the
// same warning as plain text.
const QString workingAboveAvailable = QStringLiteral("<br>")
    % red(QStringLiteral(" Uwaga Cz. Efektywnej Pracy > Cz. Dostępnosci ")) % QStringLiteral(" !!");
// Appended to the quality formula when rejectsExceedProduced holds.
const QString rejectsAboveProduced
    = QStringLiteral("<br>!! ") % red(QStringLiteral("  Braki > Produkt ")) % QStringLiteral(" !!");

// The changeover items' names, plain and in mark-up.
struct ChangeoverName {
    QString plain;
    QString markup;
};
// A formula shows at most one of these three, chosen by the changeover mode: plain holds the short
// name for the plain formula and markup the labelled one.
const ChangeoverName changeoverName { QStringLiteral("CzPzb"), blue(QStringLiteral("Cz.Przezbr.")) };
const ChangeoverName normativeChangeoverName { QStringLiteral("NCzPzb"),
    blue(QStringLiteral("Normatywny Cz. Przezbr.")) };
const ChangeoverName aboveNormChangeoverName { QStringLiteral("PnCzPzb"),
    blue(QStringLiteral("PonadNormatywny Cz.Przezbr.")) };

// Compares the input working time with the computed availability time, so the result is meaningful
// only after availability() has run.
bool workingExceedsAvailable(const TEfektOEE& oee)
{
    return oee.dWe.CPracy > oee.dWy.DostepnoscCzas;
}
bool rejectsExceedProduced(const TEfektOEE& oee)
{
    return oee.dWe.Braki > oee.dWe.Wykonane;
}

bool isAboveNormMode(std::int32_t mode)
{
    // Modes 2 and 3 are treated alike everywhere in this file.
    return mode == TEfektOEE::ChangeoverAboveNorm || mode == TEfektOEE::ChangeoverAboveNormToo;
}

// The changeover item of a formula: its names and its time; none without a name.
struct ChangeoverItem {
    // A null name means no item: appendTo writes nothing, and seconds stays 0, so it adds nothing
    // to a deduction.
    const ChangeoverName* name = nullptr;
    std::int32_t seconds = 0;

    void appendTo(Text& plain, Text& markup) const
    {
        if (name == nullptr)
            return;
        // Made once and written into both texts.
        const Duration time(seconds);
        plain << u" - " << name->plain << u' ' << bracketed(time);
        markup << u" - " << name->markup << u' ' << bracketed(time);
    }
};

} // namespace

void TEfektOEE::policz()
{
    // Read once and passed to every step, so all texts of one calculation use the same separators.
    const auto settings = platform::FormatSettings::current();
    info.CzasZamowionyAsTxt = Tmytime::SecTcDGM(dWe.CzasZamowiony);
    operatingTime(settings);
    availability(settings);
    utilisation(settings);
    quality(settings);
    overall(settings);
    info.LegendaTXT = QStringLiteral("CZam - czas zamówiony\n\rCOp - Czas operacyjny\n\rPPn - Postój planowany\n\r"
                                     "PNPn - Postój nie planowany\n\rOptCP - Optymalny czas przezbrajania");
}

void TEfektOEE::operatingTime(const platform::FormatSettings& settings)
{
    ChangeoverItem item;
    // Mode 0 deducts the whole changeover time together with the planned stops. Mode 1, or a mode
    // outside the four, leaves the item empty here.
    if (TrybStratyPrzezbrajania == ChangeoverNotLoss) {
        item = { &changeoverName, dWe.CSPrzezbrajania };
    } else if (isAboveNormMode(TrybStratyPrzezbrajania)) {
        // The above-norm modes deduct here no more than the normative time; availability deducts
        // the excess. For example, a changeover of 900 s with a norm of 600 s puts 600 here and
        // 300 there.
        item = { &normativeChangeoverName,
            dWe.CSPrzezbrajania < dWe.OptymalnyCzas_P ? dWe.CSPrzezbrajania : dWe.OptymalnyCzas_P };
    }
    const std::int32_t planned = add32(dWe.CSPostojuP, item.seconds);
    // For example, ordered 28800 s, planned stops 1800 s and mode 0 with a 900 s changeover give
    // 28800 - 2700 = 26100 s operating time.
    dWy.CzasOperacyjny = sub32(dWe.CzasZamowiony, planned);

    dWy.CzasOperacyjnyProcent = percentOf(dWe.CzasZamowiony, dWy.CzasOperacyjny);
    dWy.CzasOperacyjnyProcentTXT = formatted(percentPattern, dWy.CzasOperacyjnyProcent, settings);
    const Duration operating(dWy.CzasOperacyjny);
    dWy.CzasOperacyjnyAsTxt = operating.view().toString();

    const Duration ordered(dWe.CzasZamowiony), plannedStops(dWe.CSPostojuP);
    Text plain(plainRoom), markup(markupRoom);
    // The plain formula brackets only the planned stops; the mark-up also brackets the operating
    // and ordered times.
    plain << u"Cz.Operacyjny  =$$i Cz.Zamówiony - Cz.Postoju Planowanego " << bracketed(plannedStops);
    markup << operatingName << u' ' << bracketed(operating) << u" =" << indent << u' ';
    markup << orderedName << u' ' << bracketed(ordered) << u" - " << plannedName << u' ' << bracketed(plannedStops);
    item.appendTo(plain, markup);
    info.CzasOperacyjnySkladniki = plain.take();
    info.CzasOperacyjnySkladnikiHTML = markup.take();
}

void TEfektOEE::availability(const platform::FormatSettings& settings)
{
    // Mode 1 gives the whole changeover time, modes 2 and 3 the part above the norm, and any other
    // mode 0.
    const std::int32_t lossShare
        = changeoverLossSeconds(TrybStratyPrzezbrajania, dWe.CSPrzezbrajania, dWe.OptymalnyCzas_P);
    ChangeoverItem item;
    if (TrybStratyPrzezbrajania == ChangeoverLoss) {
        item = { &changeoverName, lossShare };
    } else if (isAboveNormMode(TrybStratyPrzezbrajania) && dWe.CSPrzezbrajania >= dWe.OptymalnyCzas_P) {
        item = { &aboveNormChangeoverName, lossShare };
    }
    // Breakdowns, unplanned stops and the changeover loss are all taken from the operating time.
    const std::int32_t losses = add32(add32(dWe.CSAwarii, dWe.CSPostojuNP), item.seconds);
    dWy.DostepnoscCzas = sub32(dWy.CzasOperacyjny, losses);

    // Computed as 100 minus the losses' share of the operating time, in extended precision, and
    // then narrowed to float.
    dWy.DostepnoscProcent = platform::single(100 - platform::extended { percentOf(dWy.CzasOperacyjny, losses) });
    dWy.DostepnoscProcentTXT = formatted(percentPattern, dWy.DostepnoscProcent, settings);

    const Duration available(dWy.DostepnoscCzas), operating(dWy.CzasOperacyjny), breakdowns(dWe.CSAwarii),
        unplanned(dWe.CSPostojuNP);
    Text plain(plainRoom), markup(markupRoom);
    // The plain formula omits the available and operating values that the mark-up shows.
    plain << u"CzDost = CzOp - CzAw " << bracketed(breakdowns) << u" - CzPNp " << bracketed(unplanned);
    markup << availableName << u' ' << bracketed(available) << u" =" << indent << u' ';
    markup << operatingName << u' ' << bracketed(operating) << u" - " << breakdownsName << u' '
           << bracketed(breakdowns);
    markup << u" - " << unplannedName << u' ' << bracketed(unplanned);
    item.appendTo(plain, markup);
    info.DostepnoscSkladniki = plain.take();
    info.DostepnoscSkladnikiHTML = markup.take();
}

void TEfektOEE::utilisation(const platform::FormatSettings& settings)
{
    // The difference between availability and working time; working time above availability is the
    // case the warning below flags.
    dWy.WykorzystanieStrata = sub32(dWy.DostepnoscCzas, dWe.CPracy);
    dWy.Wykorzystanie = dWe.CPracy;
    // Working time as a share of the availability time computed by the step before.
    dWy.WykorzystanieProcent = percentOf(dWy.DostepnoscCzas, dWe.CPracy);
    dWy.WykorzystanieProcentTXT = formatted(percentPattern, dWy.WykorzystanieProcent, settings);

    const Duration working(dWe.CPracy);
    Text markup(markupRoom);
    markup << utilisationName << u" =" << indent << u" <b><font color=\"clblue\" >Cz.Efektywnej Pracy</b></font> "
           << bracketed(working);
    if (workingExceedsAvailable(*this))
        markup << workingAboveAvailable;
    info.WykorzystanieSkladnikiHTML = markup.take();
    Text plain(plainRoom);
    plain << u"CzWK = CzPracy" << bracketed(working);
    info.WykorzystanieSkladniki = plain.take();
}

void TEfektOEE::quality(const platform::FormatSettings& settings)
{
    // Produced minus rejects in extended precision, floored at 0 for Jakosc.
    const float good = platform::single(platform::extended { dWe.Wykonane } - dWe.Braki);
    dWy.Jakosc = good < 0 ? 0.0f : good;

    // The percentage is computed only when rejects do not exceed the pieces produced, matching the
    // floor above. Both counts are rounded first, so 1000.4 produced and 49.6 rejects enter as
    // 1000 and 50.
    if (dWe.Wykonane >= dWe.Braki)
        dWy.JakoscProcent = platform::single(
            100 - platform::extended { percentOf(platform::Round(dWe.Wykonane), platform::Round(dWe.Braki)) });
    else
        dWy.JakoscProcent = 0;
    dWy.JakoscProcentStr = formatted(qualityPattern, dWy.JakoscProcent, settings);

    Text markup(markupRoom);
    markup << qualityName << u" =  <b><font color=\"clblue\" >Produkt </b></font>[";
    // number returns the Text, so the chain continues after the count is written in place.
    markup.number(countPattern, dWe.Wykonane, settings) << u"] - " << rejectsName << u" [";
    markup.number(countPattern, dWe.Braki, settings) << u']';
    if (rejectsExceedProduced(*this))
        markup << rejectsAboveProduced;
    info.JakoscSkladnikiHtml = markup.take();
}

void TEfektOEE::overall(const platform::FormatSettings& settings)
{
    // The product of the three fractions, scaled back to percent. For example, 90, 95 and 80 give
    // 0.9 * 0.95 * 0.8 * 100 = 68.4.
    const platform::extended oee = platform::extended { dWy.WykorzystanieProcent } / 100
        * (platform::extended { dWy.DostepnoscProcent } / 100) * (platform::extended { dWy.JakoscProcent } / 100) * 100;
    dWy.OEE = platform::single(oee);
    dWy.OEETXT = formatted(oeePattern, dWy.OEE, settings);
}

// For example, with mode 2 and a norm of 600 s, a changeover of 900 s gives 300, while 600 or 500
// give 0.
std::int32_t changeoverLossSeconds(std::int32_t mode, std::int32_t changeover, std::int32_t normative)
{
    if (mode == TEfektOEE::ChangeoverLoss)
        return changeover;
    if (isAboveNormMode(mode) && changeover >= normative)
        return sub32(changeover, normative);
    return 0;
}

// Uses the same two tests as the formula texts and reads dWy.DostepnoscCzas, so it needs a
// finished policz. With no warnings, join of an empty list gives an empty string.
QString plainWarnings(const TEfektOEE& oee)
{
    QStringList lines;
    if (workingExceedsAvailable(oee))
        lines << QStringLiteral("Uwaga Cz. Efektywnej Pracy > Cz. Dostępnosci !!");
    if (rejectsExceedProduced(oee))
        lines << QStringLiteral("!! Braki > Produkt !!");
    return lines.join(u'\n');
}
