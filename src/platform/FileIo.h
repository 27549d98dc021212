#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// System calls on descriptors and folders that retry after a signal and report plainly
// whether all was done.
namespace platform::fileio {

// Opens name with flags (mode for a new file); -1 on failure, errno set.
int openRetrying(const QByteArray& name, int flags, unsigned mode = 0);

// Writes all of bytes at offset.
bool writeFully(int fd, const char* bytes, std::int64_t size, std::int64_t offset);

// The whole content, read from its first byte; nothing on a read error. sizeHint is the
// expected size: a file that grew meanwhile is still read to its end.
std::optional<QByteArray> readFully(int fd, std::int64_t sizeHint);

// Flushes the file's content and size to the disk.
bool syncFile(int fd);

// Flushes the folder's entries (names created, renamed or removed in it) to the disk.
bool syncFolder(const QByteArray& folder);

// The folder part of a path without its last "/" ("/" for a file in the root, "." for a
// name without a folder), and the name after it.
QByteArray folderPart(const QByteArray& path);
QByteArray namePart(const QByteArray& path);

} // namespace platform::fileio
