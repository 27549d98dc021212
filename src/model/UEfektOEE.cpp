#include "model/UEfektOEE.h"

#include "platform/NumberFormat.h"
#include "util/TmyStr.h"
#include "util/Tmysystem.h"
#include "util/Tmytime.h"

#include <QStringBuilder>
#include <QStringList>

using platform::add32;
using platform::sub32;

namespace {

// The formulas' helpers (T, B, P and F where the calculation is written down).
// T: a duration as text.
QString durationText(std::int32_t seconds)
{
    return Tmytime::SecTcDGM(seconds);
}
// B: a duration in brackets.
QString bracketedDuration(std::int32_t seconds)
{
    return u'[' % durationText(seconds) % u']';
}
// P: part as a percentage of whole.
float percentOf(std::int64_t whole, std::int64_t part)
{
    return Tmysystem::procent(whole, part);
}
// F: a number in a number-format pattern, with the user's separators.
QString formatted(
    const platform::NumberPattern& pattern, platform::extended v, const platform::FormatSettings& settings)
{
    return platform::FormatFloat(pattern, v, settings);
}

// The patterns of the results, parsed once.
const platform::NumberPattern percentPattern(QStringLiteral("#00.00%"));
const platform::NumberPattern qualityPattern(QStringLiteral("0.00%"));
const platform::NumberPattern countPattern(QStringLiteral("0"));
const platform::NumberPattern oeePattern(QStringLiteral("##0.00%"));

// Mark-up pieces, built once: the formulas are rebuilt on every keystroke.
const QString indent = QStringLiteral("<ind=\"170\">");

QString blue(const QString& s)
{
    return QStringLiteral("<font color=\"clblue\" ><b>") % s % QStringLiteral("</b></font>");
}
QString red(const QString& s)
{
    return QStringLiteral("<font color=\"clred\" ><b>") % s % QStringLiteral("</b></font>");
}

const QString operatingName = blue(QStringLiteral("Cz.Operacyjny"));
const QString orderedName = blue(QStringLiteral("Cz.Zamówiony"));
const QString plannedName = red(QStringLiteral("Cz.P. Planowanego"));
const QString availableName = blue(QStringLiteral("Cz.Dostępny"));
const QString breakdownsName = red(QStringLiteral("Cz.Awarii"));
const QString unplannedName = red(QStringLiteral("Cz.P.NiePlanowego"));
const QString utilisationName = blue(QStringLiteral("Cz.Wykorzystania"));
const QString qualityName = blue(QStringLiteral("Jakość"));
const QString rejectsName = red(QStringLiteral("Braki"));
const QString workingAboveAvailable = QStringLiteral("<br>")
    % red(QStringLiteral(" Uwaga Cz. Efektywnej Pracy > Cz. Dostępnosci ")) % QStringLiteral(" !!");
const QString rejectsAboveProduced
    = QStringLiteral("<br>!! ") % red(QStringLiteral("  Braki > Produkt ")) % QStringLiteral(" !!");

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
    return mode == TEfektOEE::ChangeoverAboveNorm || mode == TEfektOEE::ChangeoverAboveNormToo;
}

// The changeover item of a formula: its plain and its mark-up name, and its time.
struct ChangeoverItem {
    QString plainName;
    QString markupName;
    std::int32_t seconds = 0;

    bool present() const { return !plainName.isEmpty(); }
    void appendTo(QString& plain, QString& markup) const
    {
        if (!present())
            return;
        const QString time = bracketedDuration(seconds);
        plain += QStringLiteral(" - ") % plainName % u' ' % time;
        markup += QStringLiteral(" - ") % blue(markupName) % u' ' % time;
    }
};

} // namespace

void TEfektOEE::policz()
{
    const auto settings = platform::FormatSettings::current();
    info.CzasZamowionyAsTxt = durationText(dWe.CzasZamowiony);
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
    if (TrybStratyPrzezbrajania == ChangeoverNotLoss) {
        item = { QStringLiteral("CzPzb"), QStringLiteral("Cz.Przezbr."), dWe.CSPrzezbrajania };
    } else if (isAboveNormMode(TrybStratyPrzezbrajania)) {
        item = { QStringLiteral("NCzPzb"), QStringLiteral("Normatywny Cz. Przezbr."),
            dWe.CSPrzezbrajania < dWe.OptymalnyCzas_P ? dWe.CSPrzezbrajania : dWe.OptymalnyCzas_P };
    }
    const std::int32_t planned = add32(dWe.CSPostojuP, item.seconds);
    dWy.CzasOperacyjny = sub32(dWe.CzasZamowiony, planned);

    dWy.CzasOperacyjnyProcent = percentOf(dWe.CzasZamowiony, dWy.CzasOperacyjny);
    dWy.CzasOperacyjnyProcentTXT = formatted(percentPattern, dWy.CzasOperacyjnyProcent, settings);
    dWy.CzasOperacyjnyAsTxt = durationText(dWy.CzasOperacyjny);

    const QString plannedTime = bracketedDuration(dWe.CSPostojuP);
    QString plain = QStringLiteral("Cz.Operacyjny  =$$i Cz.Zamówiony - Cz.Postoju Planowanego ") % plannedTime;
    QString markup = operatingName % u' ' % bracketedDuration(dWy.CzasOperacyjny) % QStringLiteral(" =") % indent % u' '
        % orderedName % u' ' % bracketedDuration(dWe.CzasZamowiony) % QStringLiteral(" - ") % plannedName % u' '
        % plannedTime;
    item.appendTo(plain, markup);
    info.CzasOperacyjnySkladniki = plain;
    info.CzasOperacyjnySkladnikiHTML = markup;
}

void TEfektOEE::availability(const platform::FormatSettings& settings)
{
    const std::int32_t lossShare
        = changeoverLossSeconds(TrybStratyPrzezbrajania, dWe.CSPrzezbrajania, dWe.OptymalnyCzas_P);
    ChangeoverItem item;
    if (TrybStratyPrzezbrajania == ChangeoverLoss) {
        item = { QStringLiteral("CzPzb"), QStringLiteral("Cz.Przezbr."), lossShare };
    } else if (isAboveNormMode(TrybStratyPrzezbrajania) && dWe.CSPrzezbrajania >= dWe.OptymalnyCzas_P) {
        item = { QStringLiteral("PnCzPzb"), QStringLiteral("PonadNormatywny Cz.Przezbr."), lossShare };
    }
    const std::int32_t losses = add32(add32(dWe.CSAwarii, dWe.CSPostojuNP), item.seconds);
    dWy.DostepnoscCzas = sub32(dWy.CzasOperacyjny, losses);

    dWy.DostepnoscProcent = platform::single(100 - platform::extended { percentOf(dWy.CzasOperacyjny, losses) });
    dWy.DostepnoscProcentTXT = formatted(percentPattern, dWy.DostepnoscProcent, settings);

    const QString breakdowns = bracketedDuration(dWe.CSAwarii), unplanned = bracketedDuration(dWe.CSPostojuNP);
    QString plain = QStringLiteral("CzDost = CzOp - CzAw ") % breakdowns % QStringLiteral(" - CzPNp ") % unplanned;
    QString markup = availableName % u' ' % bracketedDuration(dWy.DostepnoscCzas) % QStringLiteral(" =") % indent % u' '
        % operatingName % u' ' % bracketedDuration(dWy.CzasOperacyjny) % QStringLiteral(" - ") % breakdownsName % u' '
        % breakdowns % QStringLiteral(" - ") % unplannedName % u' ' % unplanned;
    item.appendTo(plain, markup);
    info.DostepnoscSkladniki = plain;
    info.DostepnoscSkladnikiHTML = markup;
}

void TEfektOEE::utilisation(const platform::FormatSettings& settings)
{
    dWy.WykorzystanieStrata = sub32(dWy.DostepnoscCzas, dWe.CPracy);
    dWy.Wykorzystanie = dWe.CPracy;
    dWy.WykorzystanieProcent = percentOf(dWy.DostepnoscCzas, dWe.CPracy);
    dWy.WykorzystanieProcentTXT = formatted(percentPattern, dWy.WykorzystanieProcent, settings);

    const QString working = durationText(dWe.CPracy);
    info.WykorzystanieSkladnikiHTML = utilisationName % QStringLiteral(" =") % indent
        % QStringLiteral(" <b><font color=\"clblue\" >Cz.Efektywnej Pracy</b></font> [") % working % u']'
        % (workingExceedsAvailable(*this) ? workingAboveAvailable : QString());
    info.WykorzystanieSkladniki = QStringLiteral("CzWK = CzPracy[") % working % u']';
}

void TEfektOEE::quality(const platform::FormatSettings& settings)
{
    const float good = platform::single(platform::extended { dWe.Wykonane } - dWe.Braki);
    dWy.Jakosc = good < 0 ? 0.0f : good;

    if (dWe.Wykonane >= dWe.Braki)
        dWy.JakoscProcent = platform::single(
            100 - platform::extended { percentOf(platform::Round(dWe.Wykonane), platform::Round(dWe.Braki)) });
    else
        dWy.JakoscProcent = 0;
    dWy.JakoscProcentStr = formatted(qualityPattern, dWy.JakoscProcent, settings);

    info.JakoscSkladnikiHtml = qualityName % QStringLiteral(" =  <b><font color=\"clblue\" >Produkt </b></font>[")
        % formatted(countPattern, dWe.Wykonane, settings) % QStringLiteral("] - ") % rejectsName % QStringLiteral(" [")
        % formatted(countPattern, dWe.Braki, settings) % u']'
        % (rejectsExceedProduced(*this) ? rejectsAboveProduced : QString());
}

void TEfektOEE::overall(const platform::FormatSettings& settings)
{
    const platform::extended oee = platform::extended { dWy.WykorzystanieProcent } / 100
        * (platform::extended { dWy.DostepnoscProcent } / 100) * (platform::extended { dWy.JakoscProcent } / 100) * 100;
    dWy.OEE = platform::single(oee);
    dWy.OEETXT = formatted(oeePattern, dWy.OEE, settings);
}

std::int32_t changeoverLossSeconds(std::int32_t mode, std::int32_t changeover, std::int32_t normative)
{
    if (mode == TEfektOEE::ChangeoverLoss)
        return changeover;
    if (isAboveNormMode(mode) && changeover >= normative)
        return sub32(changeover, normative);
    return 0;
}

QString plainWarnings(const TEfektOEE& oee)
{
    QStringList lines;
    if (workingExceedsAvailable(oee))
        lines << QStringLiteral("Uwaga Cz. Efektywnej Pracy > Cz. Dostępnosci !!");
    if (rejectsExceedProduced(oee))
        lines << QStringLiteral("!! Braki > Produkt !!");
    return lines.join(u'\n');
}
