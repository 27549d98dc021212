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
// The new file is written without a name where the file system allows (a writer killed
// meanwhile leaves nothing), then named ".<name>.oee-new" just before the rename. Only the
// holder of the lock uses that name, and a leftover from a writer killed between the two
// steps (or, without nameless files, while writing) is replaced by the next writer.
Replacement replaceByRename(const QByteArray& name, const struct stat& current, const QByteArray& content, int& newFd);

} // namespace platform
