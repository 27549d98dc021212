/*
 * Runs every journal UI test object under a single QApplication, which the widgets they build
 * require.
 */
#include "RunTestObjects.h"

#include <QApplication>

// Each factory returns a test object; exchangeDialogTests() below returns a static instance.
QObject* journalWindowTests();
QObject* journalChartTests();
QObject* dialogTests();
QObject* mainWindowJournalTests();
QObject* realJournalTests();
QObject* exchangeDialogTests();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runTestObjects({ journalWindowTests(), journalChartTests(), dialogTests(), mainWindowJournalTests(),
                              realJournalTests(), exchangeDialogTests() },
        argc, argv);
}
