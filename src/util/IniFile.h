#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// One settings file (see IniDocument for the format), opened afresh by every call: nothing
// is cached between calls.
//
// Every read takes a shared lock and every write an exclusive lock on the file (flock), and
// a write replaces the file under that lock, so any number of processes and threads may
// read and write one file: no entry is lost and no reader sees a half-written file. A
// writer killed at any moment, or a power loss, leaves the old or the new content, and a
// write that returned is on the disk (see platform::RegularFile::rewrite). The file keeps
// its owner, group, mode and hard links, and a file the user may write can be written in a
// folder the user may not. A name without a folder is resolved against the current folder;
// "\" separates folders as "/" does.
class IniFile {
public:
    static constexpr qsizetype MaxValueLength = 2047;

    explicit IniFile(const QString& fileName);

    // The value as written, or nothing when the file (a readable regular file), the section
    // or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // The value up to MaxValueLength characters; def when missing.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x"; def when missing or not a 32-bit number.
    std::int32_t readInteger(const QString& section, const QString& key, std::int32_t def) const;
    // readInteger with 1 or 0 as the default; true when not 0.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each write stores one value and saves the file at once. Raises
    // platform::EIniFileException ("Unable to write to <file>") when the file cannot be
    // written (also when it is read-only by its mode, or no regular file), and without
    // touching the file when a name or the value would break the format or holds text the
    // file's encoding cannot hold.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, std::int32_t value);
    void writeBool(const QString& section, const QString& key, bool value);

    // The integer rule of readInteger on a stored value.
    static std::optional<std::int32_t> parseInteger(const QString& text);

private:
    [[noreturn]] void failWrite(const QString& reason = {}) const;

    QString fileName_;
};
