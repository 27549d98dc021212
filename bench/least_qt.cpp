// The least Qt program the calculator's start-up is compared with: an application
// showing one empty 971 x 677 widget, the size of the calculator's window.
#include "platform/gui/ShownReport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    platform::reportStartupStep("main");
    QApplication app(argc, argv);
    platform::reportStartupStep("application");
    QWidget window;
    window.resize(971, 677);
    new platform::ShownReport(window); // owned by window
    window.show();
    platform::reportStartupStep("show");
    return app.exec();
}
