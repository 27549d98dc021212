#pragma once

#include "runs/ZipFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The members of a ZIP archive, read one at a time in chunks so that a large member never
// sits in memory, with bounds on what a damaged or hostile archive can make it cost.
namespace runs::zip {

class EntryReader;

class Archive {
public:
    Archive();
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // An empty text when `path` opened as an archive, the reason otherwise.
    QString open(const QString& path);
    // The member named `name`, its case ignored as Office documents name their parts.
    const Entry* find(const QString& name) const;
    // Reads `entry` with at most `limit` bytes of its content; nullptr and the reason in
    // `problem` when it cannot be read.
    std::unique_ptr<EntryReader> read(const Entry& entry, std::uint64_t limit, QString& problem);

private:
    QFile file_;
    std::vector<Entry> entries_;
};

class EntryReader {
public:
    EntryReader(QFile& file, const Entry& entry, std::uint64_t dataOffset, std::uint64_t limit);
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // The next chunk of the content; empty at its end or on a problem.
    QByteArray next();
    // Why the content stopped before its end; empty when it was read whole and sound.
    const QString& problem() const { return problem_; }
    bool atEnd() const { return done_; }

private:
    bool fail(const QString& reason);
    bool finish();

    struct Inflater;
    QFile& file_;
    Entry entry_;
    std::uint64_t position_ = 0; // of the compressed data still to read
    std::uint64_t compressedLeft_ = 0;
    std::uint64_t produced_ = 0;
    std::uint64_t limit_ = 0;
    std::uint32_t crc_ = 0;
    QByteArray input_;
    std::unique_ptr<Inflater> inflater_;
    QString problem_;
    bool done_ = false;
};

// Reads a whole member of at most `limit` bytes; nothing and the reason in `problem` when
// it cannot.
std::optional<QByteArray> readAll(Archive& archive, const Entry& entry, std::uint64_t limit, QString& problem);

} // namespace runs::zip
