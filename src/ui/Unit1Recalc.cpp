#include "chart/UOEEChart.h"
#include "model/UEfektOEE.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "ui/FirstFrame.h"
#include "ui/LabelFit.h"
#include "ui/Recalculation.h"
#include "ui/RecalculationChart.h"
#include "ui/Unit1.h"
#include "ui/Unit1Layout.h"

#include <QCheckBox>
#include <QLabel>
#include <memory>

using namespace recalculation;

void TForm1::Przelicz()
{
    // Only a run that completes leaves inputs that a report can show.
    lastRun_.reset();
    // While the user has cleared a field to type a new number, nothing is recalculated.
    for (const platform::TSpinEdit* s : { SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6, SpinEdit7,
             SpinEdit8, SpinEdit9, SpinEdit11 }) {
        if (s->text().isEmpty())
            return;
    }

    for (platform::TSpinEdit* s : { SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit5, SpinEdit6, SpinEdit7, SpinEdit9 })
        SpinHint(s);

    const Inputs in = inputs();
    const Times t = in.times();

    Label12->setText(consistencyLine(t));
    fitToText(*Label12);

    const auto oee = std::make_unique<TEfektOEE>();
    calculate(*oee, in);

    AdvSmoothGauge1->setValue(oee->dWy.OEE);
    drawChart(chartOf(*oee, t.ordered, in.omitTimeBase));
    HTMLabel1->setHtmlText(formulasText(*oee));
    // A breakdown count of 0 (while typing) raises the division error here: the texts
    // below keep what they showed.
    HTMLabel2->setHtmlText(breakdownText(t.breakdowns, t.ordered, in.breakdownCount));
    HTMLabel4->setHtmlText(reserveAndLossText(*oee, t.ordered, in.cycleSeconds, in.rejects));
    lastRun_ = in;
}

Inputs TForm1::inputs() const
{
    Inputs in;
    in.orderedMinutes = SpinEdit1->value();
    in.plannedMinutes = SpinEdit2->value();
    in.changeoverMinutes = SpinEdit3->value();
    in.unplannedMinutes = SpinEdit5->value();
    in.breakdownMinutes = SpinEdit6->value();
    in.workingMinutes = SpinEdit7->value();
    in.normativeMinutes = SpinEdit9->value();
    in.rejects = SpinEdit8->value();
    in.quantity = SpinEdit4->value();
    in.breakdownCount = SpinEdit11->value();
    in.changeoverMode = HTMLComboBox1->itemIndex();
    in.omitTimeBase = CheckBox1->isChecked();
    in.cycleSeconds = AdvSpinEdit1->value();
    in.cycleText = AdvSpinEdit1->text();
    in.piecesPerCycle = SpinEdit10->value();
    return in;
}

void TForm1::drawChart(TOEEChart chart)
{
    const QString description = chart.Description();
    auto ready = firstFrame_ ? firstFrame_->pictureOf(chart) : std::nullopt;
    auto drawing = firstframe::chartDrawing(std::move(chart));
    if (ready)
        Image1->DrawReady(std::move(*ready), std::move(drawing));
    else
        Image1->Draw(std::move(drawing));
    if (description != Image1->accessibleDescription())
        Image1->setAccessibleDescription(description);
}

void TForm1::startFirstFramePictures()
{
    // Only a window at one device pixel per logical pixel paints the dial over the chart's
    // picture as it is; elsewhere the dial draws itself. The dial takes the window's font
    // and resolution, as its layers' texts do.
    std::optional<firstframe::Pictures::Dial> dial;
    if (devicePixelRatioF() == 1.0) {
        const QRect area = unit1layout::dialRect;
        dial = firstframe::Pictures::Dial { area, area.topLeft() - unit1layout::chartRect.topLeft(),
            { QRect(QPoint(0, 0), area.size()), font(), logicalDpiX(), logicalDpiY() }, firstframe::oeeDial() };
    }
    firstFrame_ = std::make_unique<firstframe::Pictures>(
        firstframe::startupChart(), unit1layout::chartRect.size(), std::move(dial));
}

void TForm1::SpinHint(platform::TSpinEdit* s)
{
    s->setShowHint(true);
    s->setHint(duration(minutesToSeconds(s->value())));
}
