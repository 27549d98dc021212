#include "platform/Message.h"
#include "ui/ReportActions.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTextStream>

// report_probe FOLDER   saves the default report as FOLDER/raport.pdf through the window's
//                       "Zapisz raport PDF…"; prints the number of messages shown, then each.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 64;
    QStringList messages;
    platform::ScopedMessageHandler recorder([&messages](const QString& text) { messages << text; });
    TForm1 form;
    form.Przelicz();
    const QString target = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("raport.pdf"));
    form.reportActions().setFileChooser(
        [&target](QWidget*, const QString&, const QString&, const QString&) { return target; });
    form.reportActions().savePdfAction()->trigger();
    QTextStream out(stdout);
    out << messages.size() << Qt::endl;
    for (const QString& m : messages)
        out << m << Qt::endl;
    return 0;
}
