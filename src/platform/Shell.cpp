#include "platform/Shell.h"

#include <QProcess>
#include <QStringList>

namespace platform {

namespace {

bool defaultOpen(const QString& target)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), { shellOpenArgument(target) });
}

bool defaultRun(const ShellCommand& command)
{
    return QProcess::startDetached(command.program, command.arguments, command.workingDirectory);
}

} // namespace

QString shellOpenArgument(const QString& target)
{
    if (target.startsWith(QLatin1String("www"), Qt::CaseInsensitive) && QUrl(target).scheme().isEmpty())
        return QStringLiteral("http://") + target;
    return target;
}

bool ShellOpen(const QString& target)
{
    const ShellOpenHandler& h = ShellOpenHook::installed();
    return h ? h(target) : defaultOpen(target);
}

bool ShellOpen(const QUrl& url)
{
    // A local file URL goes on as a plain path.
    return ShellOpen(url.isLocalFile() ? url.toLocalFile() : url.toString());
}

bool ShellRun(const ShellCommand& command)
{
    const ShellRunHandler& h = ShellRunHook::installed();
    return h ? h(command) : defaultRun(command);
}

} // namespace platform
