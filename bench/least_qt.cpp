// The least Qt program the calculator's start-up is compared with: an application
// showing one empty 971 x 677 widget, the size of the calculator's window. Built as
// least_qt_label, the widget also shows one label of text in the window's font, so that
// the probe can tell what a program's first text costs.
#include "platform/gui/ShownReport.h"

#include <QApplication>
#include <QWidget>
#ifdef LEAST_QT_LABEL
#include "ui/Fonts.h"

#include <QLabel>
#endif

int main(int argc, char** argv)
{
    platform::reportStartupStep("main");
    QApplication app(argc, argv);
    platform::reportStartupStep("application");
    QWidget window;
    window.resize(971, 677);
#ifdef LEAST_QT_LABEL
    auto* label = new QLabel(QStringLiteral("OEE"), &window); // owned by window
    label->setFont(arial(12));
    label->move(10, 10);
#endif
    new platform::ShownReport(window); // owned by window
    window.show();
    platform::reportStartupStep("show");
    return app.exec();
}
