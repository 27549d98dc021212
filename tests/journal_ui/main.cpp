#include "RunTestObjects.h"

#include <QApplication>

QObject* journalWindowTests();
QObject* dialogTests();
QObject* mainWindowJournalTests();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runTestObjects({ journalWindowTests(), dialogTests(), mainWindowJournalTests() }, argc, argv);
}
