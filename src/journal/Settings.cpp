/*
 * Reads and writes the journal's connection settings and the import mappings, one per file header,
 * in an INI file under the user's config folder. An optional password is kept in a separate file
 * that only its owner can read. loadSettings falls back to the embedded default journal.
 * Settings-file failures become journal::Error messages fit to show the user.
 */
#include "journal/Settings.h"

#include "platform/Errors.h"
#include "util/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace journal {

namespace {

const QString section = QStringLiteral("Dziennik");
const QString mappingSection = QStringLiteral("ImportKolumn");

// A header as a key of the settings file: names may hold any character, so they are hashed.
QString layoutKey(const QStringList& header)
{
    // The same header always gives the same 40-hex-digit SHA-1 key; joining by newline keeps
    // ["a,b"] apart from ["a","b"].
    return QString::fromLatin1(QCryptographicHash::hash(header.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString programFolder(QStandardPaths::StandardLocation where)
{
    return QStandardPaths::writableLocation(where) + QStringLiteral("/oee");
}

// The file exists and only its owner may read or write it, before any secret goes in.
void makePrivateFile(const QString& path)
{
    QFile file(path);
    // The file is opened for writing only when it is missing, so a password already in it is not
    // truncated.
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, file.errorString()));
    file.close();
    // Permissions are set even on a file that already exists, so one created earlier with wider
    // access is narrowed before the password goes in.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Error(QStringLiteral("Nie można ograniczyć dostępu do pliku %1").arg(path));
}

void removeKeptPassword()
{
    const QString path = passwordPath();
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Error(QStringLiteral("Nie można usunąć zapamiętanego hasła (%1).").arg(path));
}

// The folder exists, or can be made, and takes a new file.
bool folderTakesFiles(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.dziennik-XXXXXX"));
    return probe.open();
}

} // namespace

QString defaultDatabasePath()
{
    return programFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/dziennik.fdb");
}

QString settingsPath()
{
    return programFolder(QStandardPaths::GenericConfigLocation) + QStringLiteral("/dziennik.ini");
}

QString passwordPath()
{
    return programFolder(QStandardPaths::GenericConfigLocation) + QStringLiteral("/dziennik-haslo.ini");
}

Settings loadSettings()
{
    const IniFile ini(settingsPath());
    Settings s;
    Connection& c = s.connection;
    c.host = ini.readString(section, QStringLiteral("Serwer"), QString());
    c.port = ini.readInteger(section, QStringLiteral("Port"), 0);
    c.database = ini.readString(section, QStringLiteral("Baza"), QString());
    c.user = ini.readString(section, QStringLiteral("Uzytkownik"), c.user);
    // An embedded connection with no stored path takes the default file; this matches
    // saveSettings, which stores the default as an empty path.
    if (c.embedded() && c.database.isEmpty())
        c.database = defaultDatabasePath();
    // The flag counts only for a server connection, so an embedded journal never reads the
    // password file.
    s.passwordKept = !c.embedded() && ini.readBool(section, QStringLiteral("ZapamietajHaslo"), false);
    if (s.passwordKept)
        c.password = IniFile(passwordPath()).readString(section, QStringLiteral("Haslo"), QString());
    return s;
}

void saveSettings(const Settings& s)
{
    const Connection& c = s.connection;
    const QString folder = programFolder(QStandardPaths::GenericConfigLocation);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć folderu ustawień %1.").arg(folder));
    try {
        IniFile ini(settingsPath());
        ini.writeString(section, QStringLiteral("Serwer"), c.host);
        ini.writeInteger(section, QStringLiteral("Port"), c.port);
        // The default journal is kept as no path, so it follows the data folder.
        ini.writeString(section, QStringLiteral("Baza"),
            c.embedded() && c.database == defaultDatabasePath() ? QString() : c.database);
        ini.writeString(section, QStringLiteral("Uzytkownik"), c.user);
        // keep is false for any embedded connection, so saving one deletes a password file that
        // was kept before.
        const bool keep = s.passwordKept && !c.embedded();
        ini.writeBool(section, QStringLiteral("ZapamietajHaslo"), keep);
        if (keep) {
            makePrivateFile(passwordPath());
            IniFile(passwordPath()).writeString(section, QStringLiteral("Haslo"), c.password);
        } else {
            removeKeptPassword();
        }
    } catch (const platform::EIniFileException& e) {
        throw Error(QStringLiteral("Nie można zapisać ustawień dziennika: %1").arg(e.message()));
    }
}

QStringList loadImportMapping(const QStringList& header)
{
    const QString kept = IniFile(settingsPath()).readString(mappingSection, layoutKey(header), QString());
    if (kept.isEmpty())
        return {};
    // Column names of the layout hold no ",": one entry a file column.
    const QStringList mapping = kept.split(u',');
    // A stored mapping with a different entry count, such as 5 entries for a 6-column header, is
    // dropped as stale.
    return mapping.size() == header.size() ? mapping : QStringList();
}

void saveImportMapping(const QStringList& header, const QStringList& mapping)
{
    const QString folder = programFolder(QStandardPaths::GenericConfigLocation);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć folderu ustawień %1.").arg(folder));
    try {
        IniFile(settingsPath()).writeString(mappingSection, layoutKey(header), mapping.join(u','));
    } catch (const platform::EIniFileException& e) {
        throw Error(QStringLiteral("Nie można zapisać ustawień dziennika: %1").arg(e.message()));
    }
}

void testConnection(const Connection& where)
{
    // An empty path is refused before any folder or database is touched; the message asks for a
    // file when embedded and for a database on a server.
    if (where.database.isEmpty())
        throw Error(where.embedded() ? QStringLiteral("Podaj plik dziennika.") : QStringLiteral("Podaj bazę danych."));
    if (where.embedded()) {
        // A missing embedded file passes when its folder can be made and takes a new file, because
        // the journal is created on the first save; nothing is opened then.
        if (!QFileInfo::exists(where.database)) {
            const QString folder = QFileInfo(where.database).absolutePath();
            if (!folderTakesFiles(folder))
                throw Error(QStringLiteral("W folderze %1 nie można utworzyć dziennika.").arg(folder));
            return;
        }
    }
    // With create false nothing is created; the returned store is dropped at once, so only a
    // raised error matters.
    Store::open(where, false);
}

} // namespace journal
