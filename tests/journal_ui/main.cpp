#include "RunTestObjects.h"

#include <QApplication>

QObject* journalWindowTests();
QObject* journalChartTests();
QObject* dialogTests();
QObject* mainWindowJournalTests();
QObject* realJournalTests();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runTestObjects(
        { journalWindowTests(), journalChartTests(), dialogTests(), mainWindowJournalTests(), realJournalTests() },
        argc, argv);
}
