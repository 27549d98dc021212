#include "platform/RegularFile.h"

#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int openFlags(RegularFile::Access access)
{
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

} // namespace

RegularFile::RegularFile(const QString& path, Access access)
{
    if (path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(nativePath(path));
    int fd = -1;
    do
        fd = ::open(name.constData(), openFlags(access), 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    struct stat st { };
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

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RegularFile::lock(bool exclusive)
{
    if (fd_ < 0)
        return;
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) { }
    // Refreshed under the lock: another process may have changed the file meanwhile.
    struct stat st { };
    if (::fstat(fd_, &st) == 0)
        size_ = st.st_size;
}

std::optional<QByteArray> RegularFile::readAll()
{
    if (fd_ < 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::max<std::int64_t>(size_, 0)));
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() + std::max<qsizetype>(bytes.size() / 2, 4096));
        const ssize_t n = ::pread(fd_, bytes.data() + done, static_cast<size_t>(bytes.size() - done), done);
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

bool RegularFile::writeAt(const QByteArray& bytes, std::int64_t from)
{
    std::int64_t done = from;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(
            fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool RegularFile::rewrite(const QByteArray& old, const QByteArray& content)
{
    if (fd_ < 0)
        return false;
    const auto differs = std::mismatch(old.begin(), old.end(), content.begin(), content.end());
    const std::int64_t from = differs.second - content.begin();
    if (from == content.size() && old.size() == content.size())
        return true;
    if (content.size() > old.size()) {
        const int error = ::posix_fallocate(fd_, old.size(), content.size() - old.size());
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            (void)::ftruncate(fd_, old.size());
            return false;
        }
    }
    if (!writeAt(content, from)) {
        (void)writeAt(old, from);
        (void)::ftruncate(fd_, old.size());
        return false;
    }
    if (content.size() < old.size() && ::ftruncate(fd_, content.size()) != 0)
        return false;
    size_ = content.size();
    return true;
}

bool RegularFile::setModificationTime(std::int64_t secondsSinceEpoch)
{
    if (fd_ < 0)
        return false;
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { static_cast<time_t>(secondsSinceEpoch), 0 } };
    return ::futimens(fd_, times) == 0;
}

} // namespace platform
