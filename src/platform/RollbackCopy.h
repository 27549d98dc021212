#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace platform {

// The bytes an in-place rewrite of a file is about to overwrite, saved beforehand in a
// folder of the user's own, so that a rewrite cut short (the process killed, the power
// lost) can be undone by whoever opens the file next as the same user.
//
// A copy is named after the file's device and inode, so every name of a file with several
// hard links finds it. It counts only once complete: it is written under a temporary name,
// flushed to the disk and then renamed, so a copy cut short is never restored. The folder
// is $XDG_STATE_HOME (or ~/.local/state) /oee-settings-rollback, else
// /var/tmp/oee-settings-rollback-<uid>; both survive a restart and are used only when they
// belong to the user and nobody else may write them.
class RollbackCopy {
public:
    // Saves old from the byte `from` on, and old's size, for the file; nothing when the
    // copy cannot be made complete on the disk.
    static std::optional<RollbackCopy> save(dev_t device, ino_t inode, const QByteArray& old, std::int64_t from);

    // The complete copy left for the file, if any.
    static std::optional<RollbackCopy> find(dev_t device, ino_t inode);

    // Puts the saved bytes back into the file (fd open for writing and locked exclusively),
    // flushes it to the disk and removes the copy. False when the copy is unreadable or the
    // file cannot be written; the copy is then kept.
    bool restoreInto(int fd) const;

    // Removes the copy and makes its removal durable.
    bool discard() const;

private:
    RollbackCopy(QByteArray folder, QByteArray path, dev_t device, ino_t inode);

    QByteArray folder_;
    QByteArray path_;
    dev_t device_;
    ino_t inode_;
};

} // namespace platform
