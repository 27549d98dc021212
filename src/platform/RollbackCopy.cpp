/*
 * Saves the bytes an in-place rewrite will overwrite into a file named by the device and inode in
 * hex, in the first private folder that can be made, and writes them back later. save() writes a
 * header and the tail under a ".part" name, flushes it, renames it and flushes the folder, so
 * find() sees only complete copies. find() takes the first regular file owned by the effective
 * user in a private folder. restoreInto() checks the header against the copy's device and inode,
 * writes the tail back at its offset, truncates, flushes and discards the copy.
 */
#include "platform/RollbackCopy.h"

#include "platform/FileIo.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char Magic[] = "oee-settings-rollback";

// Where copies are kept, in the order they are tried.
std::vector<QByteArray> candidateFolders()
{
    std::vector<QByteArray> folders;
    QByteArray state = qgetenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored in favour of HOME/.local/state; without an absolute
    // HOME only the /var/tmp folder is left.
    if (!state.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        state = home.startsWith('/') ? home + "/.local/state" : QByteArray();
    }
    if (!state.isEmpty())
        folders.push_back(state + '/' + Magic);
    // The effective user ID in the name keeps users of the shared /var/tmp apart.
    folders.push_back(QByteArray("/var/tmp/") + Magic + '-' + QByteArray::number(::geteuid()));
    return folders;
}

// A folder of the user's that no one else may change, so a copy found there was saved
// by the user and may be written back into the user's files.
bool isPrivateFolder(const QByteArray& folder)
{
    struct stat st { };
    // lstat refuses a symbolic link standing in place of the folder.
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates the folder and its missing parents (mode 0700), each one durably.
bool makePrivateFolder(const QByteArray& folder)
{
    if (isPrivateFolder(folder))
        return true;
    // Tries each prefix in turn: "/a/b/c" gives "/a", "/a/b", "/a/b/c"; an existing one is
    // accepted, a new one is made durable in its parent, and the last check rejects a folder that
    // belongs to someone else.
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0700) == 0) {
            if (!fileio::syncFolder(fileio::folderPart(part)))
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
        if (slash < 0)
            break;
    }
    return isPrivateFolder(folder);
}

QByteArray copyName(dev_t device, ino_t inode)
{
    // Device 0x803 and inode 0x1f4 give "803-1f4".
    return QByteArray::number(static_cast<quint64>(device), 16) + '-'
        + QByteArray::number(static_cast<quint64>(inode), 16);
}

} // namespace

RollbackCopy::RollbackCopy(QByteArray folder, QByteArray path, dev_t device, ino_t inode)
    : folder_(std::move(folder))
    , path_(std::move(path))
    , device_(device)
    , inode_(inode)
{
}

std::optional<RollbackCopy> RollbackCopy::save(dev_t device, ino_t inode, const QByteArray& old, std::int64_t from)
{
    for (const QByteArray& folder : candidateFolders()) {
        // Only an unusable folder moves on to the next; a failure inside a usable one ends the
        // save.
        if (!makePrivateFolder(folder))
            continue;
        const RollbackCopy copy(folder, folder + '/' + copyName(device, inode), device, inode);
        const QByteArray part = copy.path_ + ".part";
        ::unlink(part.constData());
        const int fd = fileio::openRetrying(part, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return std::nullopt;
        // Decimal header; an old size of 10 and from 4 leave 6 tail bytes after it.
        const QByteArray header = QByteArray(Magic) + " 1 " + QByteArray::number(static_cast<quint64>(device)) + ' '
            + QByteArray::number(static_cast<quint64>(inode)) + ' ' + QByteArray::number(from) + ' '
            + QByteArray::number(old.size()) + '\n';
        bool saved = fileio::writeFully(fd, header.constData(), header.size(), 0)
            && fileio::writeFully(fd, old.constData() + from, old.size() - from, header.size()) && fileio::syncFile(fd);
        ::close(fd);
        saved = saved && ::rename(part.constData(), copy.path_.constData()) == 0;
        if (saved && fileio::syncFolder(folder))
            return copy;
        ::unlink(part.constData());
        ::unlink(copy.path_.constData());
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<RollbackCopy> RollbackCopy::find(dev_t device, ino_t inode)
{
    for (const QByteArray& folder : candidateFolders()) {
        const QByteArray path = folder + '/' + copyName(device, inode);
        struct stat st { };
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && isPrivateFolder(folder))
            return RollbackCopy(folder, path, device, inode);
    }
    return std::nullopt;
}

bool RollbackCopy::restoreInto(int fd) const
{
    const int copyFd = fileio::openRetrying(path_, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (copyFd < 0)
        return false;
    const std::optional<QByteArray> bytes = fileio::readFully(copyFd, 0);
    ::close(copyFd);
    if (!bytes)
        return false;
    const qsizetype headerEnd = bytes->indexOf('\n');
    const QList<QByteArray> fields = bytes->left(std::max<qsizetype>(headerEnd, 0)).split(' ');
    if (headerEnd < 0 || fields.size() != 6 || fields[0] != Magic || fields[1] != "1")
        return false;
    bool ok[4] = {};
    const quint64 device = fields[2].toULongLong(&ok[0]);
    const quint64 inode = fields[3].toULongLong(&ok[1]);
    const qint64 from = fields[4].toLongLong(&ok[2]);
    const qint64 oldSize = fields[5].toLongLong(&ok[3]);
    // Everything after the newline must be exactly the tail, so a short copy is refused.
    const qint64 tailSize = bytes->size() - headerEnd - 1;
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || device != static_cast<quint64>(device_)
        || inode != static_cast<quint64>(inode_) || from < 0 || oldSize - from != tailSize)
        return false;
    // Truncating to oldSize also cuts a longer new content back; discard comes last, so the copy
    // stays if writing, truncating or flushing fails.
    return fileio::writeFully(fd, bytes->constData() + headerEnd + 1, tailSize, from)
        && ::ftruncate(fd, static_cast<off_t>(oldSize)) == 0 && fileio::syncFile(fd) && discard();
}

bool RollbackCopy::discard() const
{
    // ENOENT counts as removed: another process may have restored the copy first.
    if (::unlink(path_.constData()) != 0 && errno != ENOENT)
        return false;
    return fileio::syncFolder(folder_);
}

} // namespace platform
