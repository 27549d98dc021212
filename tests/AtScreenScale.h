#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

// Runs test functions ("name" or "name:tag") of this test program again in a child whose
// screen is scaled by `scale`, as a desktop at 125 % or 200 % scales it: Qt reads the scale
// factor only when an application starts. The child's output when it failed; nothing when
// it passed.
inline std::optional<QByteArray> failureAtScreenScale(double scale, const QStringList& functions)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), functions);
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
        return QByteArray("the child did not finish: ") + child.readAll();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return child.readAll();
    return std::nullopt;
}
