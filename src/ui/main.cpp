#include "batch/Batch.h"
#include "batch/JournalCommand.h"
#include "platform/Message.h"
#include "platform/ThreadName.h"
#include "platform/gui/ErrorHandler.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShownReport.h"
#include "ui/Unit1.h"
#include "util/ValtorX.h" // its start-up step has created Vsys before main runs

#include <QByteArray>
#include <QScreen>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Whether a window system is named at all: without DISPLAY and WAYLAND_DISPLAY Qt would
// abort while creating the application object, so the program says so in one line
// instead. Whether a named display can be reached is Qt's to find out. A platform that
// needs no display (offscreen, vnc) is left to Qt too.
bool displayNamed()
{
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    if (!platformName.isEmpty() && !platformName.startsWith("xcb") && !platformName.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

constexpr const char* noDisplay
    = "oee: no display available: set DISPLAY (X11) or WAYLAND_DISPLAY to start the window\n";

// While the application object connects to the window system. When Qt gives up (a
// display that cannot be reached, a platform plugin that cannot be loaded) it aborts; the
// program reports that in one line that carries Qt's own reason instead. Qt's platform
// messages are held back until the connection is known to work, and then passed on; on
// failure they are the reason.
class DisplayConnectionGuard {
public:
    DisplayConnectionGuard() { previous_ = qInstallMessageHandler(&DisplayConnectionGuard::handle); }
    ~DisplayConnectionGuard()
    {
        qInstallMessageHandler(previous_);
        for (const auto& [type, category, text] : held_) {
            const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
            if (previous_)
                previous_(type, context, text);
            else
                std::fprintf(stderr, "%s\n", qPrintable(text));
        }
        held_.clear();
    }
    DisplayConnectionGuard(const DisplayConnectionGuard&) = delete;
    DisplayConnectionGuard& operator=(const DisplayConnectionGuard&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtFatalMsg) {
            QStringList reasons;
            for (const Held& held : held_)
                reasons << held.text.simplified();
            reasons << text.simplified();
            reasons.removeAll(QString());
            const QByteArray line
                = "oee: the window cannot be started: " + reasons.join(QStringLiteral("; ")).toLocal8Bit() + '\n';
            std::fputs(line.constData(), stderr);
            std::_Exit(1);
        }
        const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
        if (category.startsWith("qt.qpa")) {
            held_.push_back({ type, category, text });
            return;
        }
        if (previous_)
            previous_(type, context, text);
    }

    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Held> held_;
};

// Reading the system's font configuration takes several milliseconds before the first
// text can be laid out. A thread of its own reads it while the application connects to the
// window system; fontconfig is thread-safe, and Qt then finds the configuration loaded.
// The first font lookup must wait for the thread: fontconfig does not make a second caller
// wait for a load under way, it loads the whole configuration again, and on a busy machine
// the window's thread would do all of that work itself.
class FontConfigurationPreload {
public:
    FontConfigurationPreload()
        : thread_([] {
            platform::nameThisThread("font config");
            FcInit();
        })
    {
    }

    // Returns once the configuration is loaded.
    void wait()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::jthread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    // The batch mode, the help and the journal's exchange need no display and create no GUI
    // object.
    if (batch::requested(argc, argv))
        return batch::main(argc, argv);
    if (journalcli::requested(argc, argv))
        return journalcli::main(argc, argv);
    if (!displayNamed()) {
        std::fputs(noDisplay, stderr);
        return 2;
    }

    platform::reportStartupStep("main");
    // The window's threads allocate little, and the one that draws the first frame's pictures
    // frees all it made but the pictures: with one heap for every thread, what it frees is
    // there for the window's own allocations instead of held apart for a thread that is gone.
    mallopt(M_ARENA_MAX, 1);
    FontConfigurationPreload fonts;
    std::optional<DisplayConnectionGuard> connecting(std::in_place);
    platform::TApplication app(argc, argv);
    connecting.reset();
    platform::reportStartupStep("application");
    platform::setMessageHandler(platform::ShowMessageBox);

    fonts.wait(); // the window's first label looks its font up

    TForm1 form; // sized to its client area by its constructor
    // Centred on the screen when shown.
    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    platform::reportStartupStep("window");
    new platform::ShownReport(form); // owned by form
    form.show();
    form.activateWindow(); // also where no window manager activates new windows
    platform::reportStartupStep("show");
    return app.exec();
}
