#include "RunTestObjects.h"

#include <QApplication>

QObject* journalWindowTests();
QObject* dialogTests();
QObject* mainWindowJournalTests();
QObject* realJournalTests();
QObject* exchangeDialogTests();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runTestObjects(
        { journalWindowTests(), dialogTests(), mainWindowJournalTests(), realJournalTests(), exchangeDialogTests() },
        argc, argv);
}
