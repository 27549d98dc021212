#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of one settings file in the sectioned key=value format:
//   [Section]
//   key=value
// Section and key names are compared without regard to case and without their surrounding
// blanks; the first matching section and the first matching key win. Lines beginning with
// ";" or "#" are comments. A value is read without its surrounding blanks; a value written
// between double quotes is read without them, which is how a value with blanks at its ends
// is stored.
//
// The encoding is taken once from the file's own bytes: a byte-order mark names UTF-8,
// UTF-16 LE or UTF-16 BE; otherwise the file is UTF-8 when it is valid UTF-8 and
// Windows-1250 when it is not. A change encodes only the line it writes: every other line
// keeps its bytes, its line ending and its place, whatever bytes the file holds.
class IniDocument {
public:
    enum class Encoding { Utf8, Utf8WithMark, Windows1250, Utf16LE, Utf16BE };

    explicit IniDocument(QByteArray bytes);

    static Encoding detect(const QByteArray& bytes);

    Encoding encoding() const { return encoding_; }
    const QByteArray& bytes() const { return bytes_; }

    // The value as written, or nothing when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Changes or adds one entry (and its section when missing). Returns why the change is
    // refused, the bytes untouched: a name or value that would break the format, text the
    // encoding cannot hold, or a change that would alter how any other entry reads.
    QString setValue(const QString& section, const QString& key, const QString& value);

    // Why the entry cannot be stored in any file, or empty text.
    static QString formatProblem(const QString& section, const QString& key, const QString& value);

private:
    struct Placement;

    Placement place(const QString& section, const QString& key) const;
    std::optional<QByteArray> encode(const QString& text) const;
    QByteArray lineEnding() const;

    QByteArray bytes_;
    Encoding encoding_;
};
