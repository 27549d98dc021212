#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// A regular file opened through its descriptor, never blocking: a named pipe, a device or
// a folder is refused at once instead of waiting for a peer, and every later step works on
// the file that was opened, not on whatever the name points to by then.
class RegularFile {
public:
    enum class Access {
        Read,
        Write,
        ReadWrite,
        ReadWriteCreate, // creates a missing file (mode 0666 less the umask)
    };

    // isOpen() is false when the system refuses the access or the path is no regular file.
    RegularFile(const QString& path, Access access);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::int64_t size() const { return size_; }
    // False when the owner's write permission is missing: such a file is read-only for
    // every user, the superuser included.
    bool ownerMayWrite() const { return ownerMayWrite_; }

    // An advisory lock (flock) on the opened file, shared for readers or exclusive for
    // writers; waits until it is granted and holds it until the file is closed. Processes
    // and threads that open the file separately exclude each other.
    void lock(bool exclusive);

    // The whole content; nothing on a read error.
    std::optional<QByteArray> readAll();

    // Rewrites the content in place, from the first byte that differs: the file keeps its
    // owner, group, mode and hard links. The room for a longer content is reserved first,
    // so a full disk refuses the change before a byte is written; after any other error
    // the old content is put back as far as the system allows. False on failure.
    bool rewrite(const QByteArray& old, const QByteArray& content);

    // Sets the modification time; the access time stays.
    bool setModificationTime(std::int64_t secondsSinceEpoch);

private:
    bool writeAt(const QByteArray& bytes, std::int64_t from);

    int fd_ = -1;
    std::int64_t size_ = 0;
    bool ownerMayWrite_ = false;
};

} // namespace platform
