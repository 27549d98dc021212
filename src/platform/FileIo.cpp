/*
 * Thin wrappers over POSIX open, pwrite, pread and fsync that repeat a call interrupted by a
 * signal (EINTR), plus helpers that split a path at its last slash.
 */
#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::fileio {

int openRetrying(const QByteArray& name, int flags, unsigned mode)
{
    int fd = -1;
    do
        fd = ::open(name.constData(), flags, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeFully(int fd, const char* bytes, std::int64_t size, std::int64_t offset)
{
    std::int64_t done = 0;
    while (done < size) {
        // pwrite may write fewer bytes than asked, so the loop advances both pointer and offset by
        // what was done.
        const ssize_t n
            = ::pwrite(fd, bytes + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

std::optional<QByteArray> readFully(int fd, std::int64_t sizeHint)
{
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::max<std::int64_t>(sizeHint, 0)));
    qsizetype done = 0;
    for (;;) {
        // A full buffer grows by half, at least 4096 bytes: a sizeHint of 0 reads 4096 first.
        if (done == bytes.size())
            bytes.resize(bytes.size() + std::max<qsizetype>(bytes.size() / 2, 4096));
        // pread at offset `done` reads from the first byte whatever the descriptor's position.
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

bool syncFile(int fd)
{
    int rc = 0;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool syncFolder(const QByteArray& folder)
{
    const int fd = openRetrying(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The descriptor is closed whether or not the sync succeeded.
    const bool synced = syncFile(fd);
    ::close(fd);
    return synced;
}

QByteArray folderPart(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // "a/b" gives "a" and "/x" gives "/".
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray namePart(const QByteArray& path)
{
    // Without a slash, lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace platform::fileio
