/*
 * Opens a file by descriptor without blocking, keeps it only when it is a regular file, and
 * records its size and the owner's write bit. lock() takes a flock, checks that the name still
 * gives the locked inode (reopening and locking again when not), and gives an interrupted in-place
 * rewrite one chance to be undone. rewrite() returns at once for unchanged content, tries a rename
 * when the file has a single link, and otherwise rewrites in place behind a RollbackCopy.
 */
#include "platform/RegularFile.h"

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/ReplaceByRename.h"
#include "platform/RollbackCopy.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

int openFlags(RegularFile::Access access)
{
    // O_NONBLOCK keeps the open from waiting on a pipe or a device; O_CLOEXEC keeps the descriptor
    // out of started programs.
    const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (access) {
    case RegularFile::Access::Read:
        return common | O_RDONLY;
    case RegularFile::Access::Write:
        return common | O_WRONLY;
    case RegularFile::Access::ReadWrite:
        return common | O_RDWR;
    case RegularFile::Access::ReadWriteCreate:
        return common | O_RDWR | O_CREAT;
    }
    return common | O_RDONLY;
}

void waitForLock(int fd, int operation)
{
    // Retries only a call interrupted by a signal; any other error ends the wait without a lock,
    // and nothing reports it.
    while (::flock(fd, operation) != 0 && errno == EINTR) { }
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

RegularFile::RegularFile(const QString& path, Access access)
    : access_(access)
{
    // An empty path leaves fd_ at -1, so every later call returns early.
    if (path.isEmpty())
        return;
    name_ = QFile::encodeName(nativePath(path));
    open();
}

RegularFile::~RegularFile()
{
    close();
}

void RegularFile::open()
{
    const int fd = fileio::openRetrying(name_, openFlags(access_), 0666);
    if (fd < 0)
        return;
    struct stat st { };
    // fstat on the descriptor checks the object actually opened, not what the name points to now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Only the open had to be non-blocking; reads and writes of a regular file wait anyway.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = st.st_size;
    ownerMayWrite_ = (st.st_mode & S_IWUSR) != 0;
}

void RegularFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    ownerMayWrite_ = false;
}

void RegularFile::lock(bool exclusive)
{
    bool undoTried = false;
    while (fd_ >= 0) {
        waitForLock(fd_, exclusive ? LOCK_EX : LOCK_SH);
        struct stat held { };
        struct stat named { };
        if (::fstat(fd_, &held) != 0) {
            close();
            return;
        }
        // The name is gone or gives another inode: a writer replaced the file while this one
        // waited, so the old file is dropped and the new one opened and locked.
        if (::stat(name_.constData(), &named) != 0 || !sameFile(held, named)) {
            close();
            open();
            continue;
        }
        // At most one undo per call, so a copy that cannot be restored does not keep the loop
        // going.
        if (!undoTried) {
            undoTried = true;
            if (undoCutShortRewrite(held, exclusive))
                continue;
            // The undo may have closed fd_ or changed the file, so the descriptor is checked and
            // stated again.
            if (fd_ < 0 || ::fstat(fd_, &held) != 0) {
                close();
                return;
            }
        }
        // Refreshed under the lock: another process may have changed the file meanwhile.
        size_ = held.st_size;
        ownerMayWrite_ = (held.st_mode & S_IWUSR) != 0;
        return;
    }
}

// True when the lock was let go to undo the rewrite and has to be taken again. A writer
// that cannot undo it gives the file up rather than build on a mixed content.
bool RegularFile::undoCutShortRewrite(const struct stat& held, bool exclusive)
{
    const std::optional<RollbackCopy> copy = RollbackCopy::find(held.st_dev, held.st_ino);
    if (!copy)
        return false;
    // A failed restore closes the file; either way false is returned, and lock() then finds fd_
    // closed or the restored file.
    if (exclusive && access_ != Access::Read) {
        if (!copy->restoreInto(fd_))
            close();
        return false;
    }
    // A reader's descriptor cannot write, and its shared lock has to give way to an
    // exclusive one on a descriptor that can.
    const int writer = fileio::openRetrying(name_, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (writer < 0)
        return false;
    struct stat st { };
    if (::fstat(writer, &st) != 0 || !sameFile(st, held)) {
        ::close(writer);
        return false;
    }
    // flock locks belong to each open descriptor, so the shared lock on fd_ would block the
    // exclusive one on writer; returning true makes lock() take the lock on fd_ again.
    waitForLock(fd_, LOCK_UN);
    waitForLock(writer, LOCK_EX);
    // Another process may have undone it meanwhile.
    if (const std::optional<RollbackCopy> left = RollbackCopy::find(held.st_dev, held.st_ino))
        (void)left->restoreInto(writer);
    ::close(writer);
    return true;
}

std::optional<QByteArray> RegularFile::readAll()
{
    if (fd_ < 0)
        return std::nullopt;
    return fileio::readFully(fd_, size_);
}

bool RegularFile::rewrite(const QByteArray& old, const QByteArray& content)
{
    if (fd_ < 0)
        return false;
    // from is the first differing index: old "abcd" and content "abXd" give 2; content "ab" also
    // gives 2, but the sizes differ, so it is not taken as unchanged.
    const auto differs = std::mismatch(old.begin(), old.end(), content.begin(), content.end());
    const std::int64_t from = differs.second - content.begin();
    if (from == content.size() && old.size() == content.size())
        return true;
    struct stat held { };
    if (::fstat(fd_, &held) != 0)
        return false;
    if (held.st_nlink == 1) {
        int replaced = -1;
        const Replacement outcome = replaceByRename(name_, held, content, replaced);
        // replaced is set also on Failed after only the folder flush failed; the new descriptor
        // already holds the exclusive lock.
        if (replaced >= 0) {
            ::close(fd_);
            fd_ = replaced;
            size_ = content.size();
        }
        if (outcome != Replacement::NotPossible)
            return outcome == Replacement::Done;
    }
    return rewriteInPlace(held, old, content, from);
}

bool RegularFile::rewriteInPlace(
    const struct stat& held, const QByteArray& old, const QByteArray& content, std::int64_t from)
{
    const std::optional<RollbackCopy> copy = RollbackCopy::save(held.st_dev, held.st_ino, old, from);
    if (!copy)
        return false;
    bool written = true;
    if (content.size() > old.size()) {
        // EOPNOTSUPP and EINVAL mean the file system cannot reserve room, and the write goes ahead
        // unreserved.
        const int error = ::posix_fallocate(fd_, old.size(), content.size() - old.size());
        written = error == 0 || error == EOPNOTSUPP || error == EINVAL;
    }
    written = written && fileio::writeFully(fd_, content.constData() + from, content.size() - from, from)
        && (content.size() >= old.size() || ::ftruncate(fd_, content.size()) == 0) && fileio::syncFile(fd_);
    if (!written) {
        (void)copy->restoreInto(fd_);
        return false;
    }
    // A copy left behind would take the file back to the old content.
    if (!copy->discard())
        return false;
    size_ = content.size();
    return true;
}

bool RegularFile::setModificationTime(std::int64_t secondsSinceEpoch)
{
    if (fd_ < 0)
        return false;
    // UTIME_OMIT keeps the access time; the modification time gets whole seconds and zero
    // nanoseconds.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { static_cast<time_t>(secondsSinceEpoch), 0 } };
    return ::futimens(fd_, times) == 0;
}

} // namespace platform
