#include "platform/Shell.h"

#include <QProcess>
#include <QStringList>

namespace platform {

namespace {

bool defaultOpen(const QUrl& url)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), { shellOpenArgument(url) });
}

bool defaultRun(const ShellCommand& command)
{
    return QProcess::startDetached(command.program, command.arguments, command.workingDirectory);
}

} // namespace

QString shellOpenArgument(const QUrl& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    const QString text = url.toString();
    if (url.scheme().isEmpty() && text.startsWith(QLatin1String("www"), Qt::CaseInsensitive))
        return QStringLiteral("http://") + text;
    return text;
}

bool ShellOpen(const QUrl& url)
{
    const ShellOpenHandler& h = ShellOpenHook::installed();
    return h ? h(url) : defaultOpen(url);
}

bool ShellRun(const ShellCommand& command)
{
    const ShellRunHandler& h = ShellRunHook::installed();
    return h ? h(command) : defaultRun(command);
}

} // namespace platform
