#include "platform/Clock.h"
#include "platform/gui/SmoothGauge.h"
#include "ui/Report.h"
#include "ui/ReportActions.h"
#include "ui/Unit1.h"

#include <QContextMenuEvent>
#include <QMenu>

void TForm1::buildReport()
{
    report_ = std::make_unique<ReportActions>(this, [this]() -> std::optional<report::Report> {
        if (!lastRun_)
            return std::nullopt;
        return report::build(*lastRun_, AdvSmoothGauge1->face(), platform::Clock::now());
    });
}

// Edit fields keep their own menu; a right click anywhere else reaches the window.
void TForm1::contextMenuEvent(QContextMenuEvent* e)
{
    report_->menu()->popup(e->globalPos());
    e->accept();
}
