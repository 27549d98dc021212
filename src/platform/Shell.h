#pragma once

#include "platform/Hook.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Opening documents, programs and web addresses with the desktop's default handler.
// Every such request of the program goes through ShellOpen (or ShellRun for a program
// with arguments), so tests can replace the handler and never start a real browser or
// program.
namespace platform {

// The handler gets the target as text: a local path, or an address exactly as written.
using ShellOpenHandler = std::function<bool(const QString& target)>;

// Asks the desktop to open target, a local path or a web address, exactly as given; true
// when the request was handed over.
bool ShellOpen(const QString& target);
// ShellOpen of the url's local path, or of its address for anything else.
bool ShellOpen(const QUrl& url);

// Replaceable handler; an empty one restores the default, which runs xdg-open detached with
// shellOpenArgument(target).
using ShellOpenHook = Hook<ShellOpenHandler, struct ShellOpenTag>;
inline ShellOpenHandler setShellOpenHandler(ShellOpenHandler handler)
{
    return ShellOpenHook::replace(std::move(handler));
}
using ScopedShellOpenHandler = ShellOpenHook::Scoped;

// What the default handler gives xdg-open: the target, with "http://" before a scheme-less
// address that begins with "www" (the Windows shell takes such an address for a web
// address; xdg-open would look for a file).
QString shellOpenArgument(const QString& target);

// A program to start, detached, with its arguments and working folder (empty: the
// current one).
struct ShellCommand {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

using ShellRunHandler = std::function<bool(const ShellCommand&)>;

// Starts the program; true when it was started.
bool ShellRun(const ShellCommand& command);

// Replaceable handler; an empty one restores the default, which starts the program detached.
using ShellRunHook = Hook<ShellRunHandler, struct ShellRunTag>;
inline ShellRunHandler setShellRunHandler(ShellRunHandler handler)
{
    return ShellRunHook::replace(std::move(handler));
}
using ScopedShellRunHandler = ShellRunHook::Scoped;

} // namespace platform
