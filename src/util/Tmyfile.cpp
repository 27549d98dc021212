/*
 * Implements the static file, folder and settings-file helpers on top of Qt and the platform
 * layer. Special folders come from QStandardPaths through one identifier switch, and the two
 * folder walkers list entries with one shared filter. The ini helpers build a fresh IniFile on
 * every call, so nothing is kept between calls.
 */
#include "util/Tmyfile.h"

#include "platform/CodePage.h"
#include "platform/NumberFormat.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "util/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype MaxFileNameLength = 255;

QString sharedDataFolder()
{
    // The first entry is the user's own folder; the system-wide ones follow.
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // With fewer than two entries no shared folder is known and the text is empty.
    return all.size() > 1 ? all.at(1) : QString();
}

QString specialFolder(int id)
{
    switch (id) {
    case Tmyfile::CSIDL_PERSONAL:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case Tmyfile::CSIDL_COMMON_APPDATA:
        return sharedDataFolder();
    case Tmyfile::CSIDL_DESKTOPDIRECTORY:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case Tmyfile::CSIDL_STARTMENU:
    case Tmyfile::CSIDL_PROGRAMS:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case Tmyfile::CSIDL_STARTUP: {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // An empty config folder gives empty text rather than "/autostart", which would name a
        // folder at the root.
        return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
    }
    default:
        return {};
    }
}

// Hidden and system entries are listed too; "." and ".." are left out so that no walk re-enters
// the folder itself or its parent.
constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QFileInfoList entriesOf(const QString& dir)
{
    return QDir(dir).entryInfoList(everyEntry, QDir::NoSort);
}

// An empty name (or blanks only) would name the current folder, which no caller means.
bool isNoFolderName(const QString& dir)
{
    return dir.trimmed().isEmpty();
}

void letUserInterfaceBreathe()
{
    // Events are processed only when an application object exists, so the helpers also run in code
    // that has none.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

QString Tmyfile::GetSpecialFolderPath(int FolderIndex)
{
    return platform::withTrailingSlash(specialFolder(FolderIndex));
}

QByteArray Tmyfile::f_MojeDokumenty()
{
    return platform::toAnsi(GetSpecialFolderPath(CSIDL_PERSONAL));
}

QByteArray Tmyfile::f_DaneAplikacji()
{
    return platform::toAnsi(GetSpecialFolderPath(CSIDL_COMMON_APPDATA));
}

QByteArray Tmyfile::f_FolderTemp()
{
    return platform::toAnsi(platform::withTrailingSlash(QDir::tempPath()));
}

QByteArray Tmyfile::MakeValidFileName(const QByteArray& Str)
{
    QByteArray out = Str;
    for (char& c : out) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '~';
        if (!keep)
            c = '_';
    }
    // Example: "my file?.txt" gives "my_file_.txt" and ".profile" gives "_.profile"; the prefix is
    // added before the cut, so the result never exceeds 255 bytes.
    if (out.isEmpty())
        out = "-";
    if (out.startsWith('.'))
        out.prepend('_');
    return out.left(MaxFileNameLength);
}

QByteArray Tmyfile::ForceBackslash(const QByteArray& PathName)
{
    if (PathName.isEmpty() || PathName.endsWith('\\') || PathName.endsWith('/'))
        return PathName;
    return PathName + '\\';
}

QString Tmyfile::WymienPlikWSciezce(const QString& path, const QString& newfile)
{
    // lastIndexOf gives -1 for a missing character, so with neither present the cut is 0 and only
    // newfile is returned. Example: C:\a\b.txt with c.txt gives C:\a\c.txt; "/" is no cut point.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u':'));
    return path.left(cut + 1) + newfile;
}

QString Tmyfile::BajtyToStr(std::int32_t x)
{
    static const platform::NumberPattern bytes(QStringLiteral("#,###,##0"));
    return platform::FormatFloat(bytes, x);
}

std::int32_t Tmyfile::RozmiarPliku(const QString& path)
{
    const platform::RegularFile file(path, platform::RegularFile::Access::ReadWrite);
    if (!file.isOpen() || !file.ownerMayWrite())
        return 0;
    return platform::saturate32(file.size());
}

std::int32_t Tmyfile::RozmiarKatalogu(const QString& dir, bool subdir)
{
    if (isNoFolderName(dir))
        return 0;
    std::int64_t total = 0;
    // An explicit stack of pending folders replaces recursion, so deep trees do not deepen the
    // call stack; the order of visits does not change the sum.
    std::vector<QString> pending { platform::nativePath(dir) };
    while (!pending.empty()) {
        const QString folder = std::move(pending.back());
        pending.pop_back();
        for (const QFileInfo& entry : entriesOf(folder)) {
            // Links are tested before isDir, which follows links, so a link to a parent folder can
            // never make the walk loop.
            if (entry.isSymLink())
                continue;
            if (entry.isDir()) {
                if (subdir && !entry.fileName().startsWith(u'.'))
                    pending.push_back(entry.filePath());
                continue;
            }
            // Clamping at each step keeps the sum at most INT32_MAX: 2,147,483,000 plus a
            // 1,000-byte file gives 2,147,483,647.
            total = std::min<std::int64_t>(total + entry.size(), INT32_MAX);
        }
    }
    return platform::saturate32(total);
}

void Tmyfile::KasujzKatalogu(const QString& StartDir)
{
    if (isNoFolderName(StartDir))
        return;
    // Only this folder's own entries are visited; subfolders are not entered, so only those
    // already empty are removed.
    for (const QFileInfo& entry : entriesOf(platform::nativePath(StartDir))) {
        if (entry.fileName().startsWith(u'.'))
            continue;
        const QString path = entry.filePath();
        // The link test comes first so that a link to a folder is removed itself and is not taken
        // as a folder.
        if (entry.isSymLink()) {
            QFile::remove(path);
        } else if (entry.isDir()) {
            QDir().rmdir(path);
        } else {
            if (!platform::isWriteProtected(path))
                QFile::remove(path);
            letUserInterfaceBreathe();
        }
    }
}

bool Tmyfile::SetFileDate(const QString& FileName, platform::TDateTime FileDate)
{
    const QDateTime local = platform::toQDateTime(FileDate);
    // The year range and the two-second step are those a FAT timestamp can hold.
    if (!local.isValid() || local.date().year() < 1980 || local.date().year() > 2107)
        return false;
    const QTime t = local.time();
    // Building the time from hour, minute and even second drops the milliseconds: 12:34:57.800
    // becomes 12:34:56.
    const QDateTime stamp(local.date(), QTime(t.hour(), t.minute(), t.second() - t.second() % 2));

    platform::RegularFile file(FileName, platform::RegularFile::Access::Write);
    if (!file.isOpen() || !file.ownerMayWrite())
        return false;
    return file.setModificationTime(stamp.toSecsSinceEpoch());
}

bool Tmyfile::IniReadBool(const QString& FileName, const QString& Section, const QString& Line)
{
    // Each of these helpers builds its own IniFile, so reading several values opens the file once
    // per value; a missing bool reads as false and a missing string as empty text.
    return IniFile(FileName).readBool(Section, Line, false);
}

std::int32_t Tmyfile::IniReadInteger(
    const QString& FileName, const QString& Section, const QString& Line, std::int32_t wd)
{
    return IniFile(FileName).readInteger(Section, Line, wd);
}

QString Tmyfile::IniReadString(const QString& FileName, const QString& Section, const QString& Line)
{
    return IniFile(FileName).readString(Section, Line, {});
}

void Tmyfile::IniWriteBool(const QString& FileName, const QString& Section, const QString& Line, bool Value)
{
    IniFile(FileName).writeBool(Section, Line, Value);
}

void Tmyfile::IniWriteInteger(const QString& FileName, const QString& Section, const QString& Line, std::int32_t Value)
{
    IniFile(FileName).writeInteger(Section, Line, Value);
}

void Tmyfile::IniWriteString(const QString& FileName, const QString& Section, const QString& Line, const QString& Value)
{
    IniFile(FileName).writeString(Section, Line, Value);
}
