#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace platform {

enum class Replacement {
    Done,
    Failed, // the old file untouched
    NotPossible, // a new file could not keep what the old one has: rewrite in place instead
};

// Writes content to a new file in the folder of the file `name` gives (a symbolic link is
// followed), with the old file's owner, group and mode, flushes it to the disk, renames it
// over the old file and flushes the folder. `current` describes the file the caller holds
// locked; the name must still give it. Once the rename is done (on Done, and on Failed when
// only the folder's flush failed) newFd is the new file, locked exclusively; else it is -1.
//
// The new file's name is fixed (".<name>.oee-new"): only the holder of the lock writes it,
// and a leftover from a writer killed before the rename is replaced by the next writer.
Replacement replaceByRename(const QByteArray& name, const struct stat& current, const QByteArray& content, int& newFd);

} // namespace platform
