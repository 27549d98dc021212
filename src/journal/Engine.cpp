#include "journal/Engine.h"

#include "platform/db/FirebirdClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdio>
#include <mutex>

namespace journal::engine {

namespace {

// rename(2) replaces the target in one step, where QFile::rename refuses an existing one.
bool replaceWith(const QString& temporary, const QString& target)
{
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
}

// Several processes may prepare the folder at once: each file is made under a name of its
// own and renamed into place, so none ever sees a half-written one.
bool placeCopy(const QString& source, const QString& target)
{
    if (QFileInfo(target).size() == QFileInfo(source).size())
        return true;
    const QString temporary = target + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    return replaceWith(temporary, target) || QFileInfo(target).size() == QFileInfo(source).size();
}

bool placeLink(const QString& source, const QString& target)
{
    if (QFileInfo(target).symLinkTarget() == source)
        return true;
    const QString temporary = target + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temporary);
    return (QFile::link(source, temporary) && replaceWith(temporary, target))
        || QFileInfo(target).symLinkTarget() == source;
}

bool placeText(const QString& target, const QByteArray& text)
{
    QFile current(target);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return true;
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

// SuperClassic lets every process of the user attach to one database file at a time; the
// lock folder they share coordinates them. The engine finds character sets other than
// UTF8 and NONE in intl/ under its configuration folder and ignores a symbolic link there.
QString writeConfiguration(const QString& conf)
{
    const QString root = platform::firebird::engineRoot();
    if (root.isEmpty())
        return QStringLiteral("Nie znaleziono plików silnika Firebird 3 (firebird.msg)");
    const QString lock = conf + QStringLiteral("/lock");
    const QString intl = conf + QStringLiteral("/intl");
    if (!QDir().mkpath(lock) || !QDir().mkpath(intl))
        return QStringLiteral("Nie można utworzyć folderu konfiguracji silnika bazy danych: %1").arg(conf);
    const bool ok = placeLink(root + QStringLiteral("/firebird.msg"), conf + QStringLiteral("/firebird.msg"))
        && placeCopy(root + QStringLiteral("/intl/libfbintl.so"), intl + QStringLiteral("/libfbintl.so"))
        && placeCopy(QFileInfo(root + QStringLiteral("/intl/fbintl.conf")).canonicalFilePath(),
            intl + QStringLiteral("/fbintl.conf"))
        && placeText(conf + QStringLiteral("/firebird.conf"), "ServerMode = SuperClassic\n");
    if (!ok)
        return QStringLiteral("Nie można zapisać konfiguracji silnika bazy danych w folderze %1").arg(conf);
    return QString();
}

} // namespace

QString configurationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/oee/firebird");
}

QString prepare()
{
    static std::once_flag once;
    static QString problem;
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
            return;
        const QString conf = configurationFolder();
        problem = writeConfiguration(conf);
        if (!problem.isEmpty())
            return;
        qputenv("FIREBIRD", QFile::encodeName(conf));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(conf + QStringLiteral("/lock")));
    });
    return problem;
}

} // namespace journal::engine
