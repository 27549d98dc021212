#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <sys/stat.h>

namespace platform {

// A regular file opened through its descriptor, never blocking: a named pipe, a device or
// a folder is refused at once instead of waiting for a peer, and every later step works on
// the file that was opened (or, once locked, the file the name gives then), not on
// whatever the name points to by the time of the step.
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
    //
    // A writer may have replaced the file while this one waited: the lock then follows the
    // name to the file it gives now (isOpen() is false when it gives none). A rewrite in
    // place that was cut short (see rewrite) is undone before the lock is handed over, when
    // this user's rollback copy is found and the file can be written.
    void lock(bool exclusive);

    // The whole content; nothing on a read error.
    std::optional<QByteArray> readAll();

    // Replaces the content old (as read under the exclusive lock) with content, so that a
    // process killed or a power lost at any moment leaves the old or the new content, and
    // the new content is on the disk when true is returned. False on failure, the old
    // content kept.
    //
    // A new file renamed over the old one takes its owner, group and mode. Where a new file
    // cannot keep what the old one has (a folder the user may not write, several hard
    // links, an owner the user cannot give back) the file is rewritten in place from the
    // first byte that differs, after the bytes it overwrites were saved in a RollbackCopy;
    // the room for a longer content is reserved first, so a full disk refuses the change
    // before a byte is written.
    bool rewrite(const QByteArray& old, const QByteArray& content);

    // Sets the modification time; the access time stays.
    bool setModificationTime(std::int64_t secondsSinceEpoch);

private:
    void open();
    void close();
    bool undoCutShortRewrite(const struct stat& held, bool exclusive);
    bool rewriteInPlace(const struct stat& held, const QByteArray& old, const QByteArray& content, std::int64_t from);

    QByteArray name_;
    Access access_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    bool ownerMayWrite_ = false;
};

} // namespace platform
