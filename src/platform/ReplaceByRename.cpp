#include "platform/ReplaceByRename.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// The path the name resolves to, symbolic links followed; empty when it cannot be resolved.
QByteArray resolved(const QByteArray& name)
{
    char* path = ::realpath(name.constData(), nullptr);
    if (path == nullptr)
        return {};
    QByteArray result(path);
    std::free(path);
    return result;
}

// Gives the new file the old one's owner, group and mode (the mode last: a change of owner
// clears the set-user-ID bit).
bool takeOverAttributes(int fd, const struct stat& current)
{
    struct stat mine { };
    if (::fstat(fd, &mine) != 0)
        return false;
    if ((mine.st_uid != current.st_uid || mine.st_gid != current.st_gid)
        && ::fchown(fd, current.st_uid, current.st_gid) != 0)
        return false;
    return ::fchmod(fd, current.st_mode & 07777) == 0;
}

} // namespace

Replacement replaceByRename(const QByteArray& name, const struct stat& current, const QByteArray& content, int& newFd)
{
    newFd = -1;
    const QByteArray target = resolved(name);
    struct stat named { };
    if (target.isEmpty() || ::stat(target.constData(), &named) != 0 || named.st_dev != current.st_dev
        || named.st_ino != current.st_ino)
        return Replacement::NotPossible;
    const QByteArray folder = fileio::folderPart(target);
    const QByteArray temporary = folder + "/." + fileio::namePart(target) + ".oee-new";
    ::unlink(temporary.constData());
    // A file without a name vanishes with a writer killed before the rename; where the file
    // system cannot make one, the new file has its name from the start.
    int fd = fileio::openRetrying(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    bool unnamed = fd >= 0;
    if (!unnamed)
        fd = fileio::openRetrying(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return Replacement::NotPossible;
    const auto giveUp = [&](Replacement outcome) {
        ::close(fd);
        if (!unnamed)
            ::unlink(temporary.constData());
        return outcome;
    };
    if (!takeOverAttributes(fd, current))
        return giveUp(Replacement::NotPossible);
    if (!fileio::writeFully(fd, content.constData(), content.size(), 0) || !fileio::syncFile(fd))
        return giveUp(Replacement::Failed);
    // Nobody else knows the new file yet, so the lock is granted at once; held from before the
    // rename, it keeps the file the name gives locked all the time.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
    if (unnamed) {
        const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) != 0)
            return giveUp(Replacement::NotPossible);
        unnamed = false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        return giveUp(Replacement::NotPossible);
    newFd = fd;
    return fileio::syncFolder(folder) ? Replacement::Done : Replacement::Failed;
}

} // namespace platform
