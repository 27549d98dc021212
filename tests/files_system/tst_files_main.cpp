/*
 * Runs the files, settings and settings-crash test objects in one process; if TestHome is not
 * valid the program exits with code 1 before creating QCoreApplication.
 */
#include "RunTestObjects.h"
#include "TestHome.h"

#include <QCoreApplication>

#include <memory>

std::unique_ptr<QObject> makeFilesTest();
std::unique_ptr<QObject> makeSettingsTest();
std::unique_ptr<QObject> makeSettingsCrashTest();

int main(int argc, char** argv)
{
    const TestHome home;
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    const auto files = makeFilesTest();
    const auto settings = makeSettingsTest();
    const auto crash = makeSettingsCrashTest();
    return runTestObjects({ files.get(), settings.get(), crash.get() }, argc, argv);
}
