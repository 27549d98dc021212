/*
 * Reads and writes single entries of one settings file: each call opens the file anew through
 * platform::RegularFile and hands its bytes to an IniDocument. Reads take a shared lock, and a
 * file that cannot be read gives no value; readInteger and readBool build on readString, which
 * builds on value. A write runs in this order: check the format, open or create, take the
 * exclusive lock, check the owner, read, change in memory, rewrite. Every failure ends in
 * failWrite, which throws.
 */
#include "util/IniFile.h"

#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/RegularFile.h"
#include "util/IniDocument.h"

namespace {

// True only for a non-empty run of ASCII digits, plus a to f in either case when base is 16;
// signs, blanks and any other character fail.
bool isDigits(QStringView s, int base)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        const bool dec = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!(dec || (base == 16 && hex)))
            return false;
    }
    return true;
}

} // namespace

IniFile::IniFile(const QString& fileName)
    : fileName_(fileName)
{
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    platform::RegularFile file(fileName_, platform::RegularFile::Access::Read);
    file.lock(false);
    std::optional<QByteArray> bytes = file.readAll();
    if (!bytes)
        return std::nullopt;
    return IniDocument(std::move(*bytes)).value(section, key);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const std::optional<QString> v = value(section, key);
    // Both the stored value and def are cut, so a 3000-character value yields its first 2047
    // characters.
    return v ? v->left(MaxValueLength) : def.left(MaxValueLength);
}

std::int32_t IniFile::readInteger(const QString& section, const QString& key, std::int32_t def) const
{
    // The empty default makes a missing entry fail to parse and so give def; a stored value is
    // parsed only after the cut to MaxValueLength.
    const std::optional<std::int32_t> n = parseInteger(readString(section, key, {}));
    return n ? *n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero number reads as true, so "-3" and "0x10" do; text that is no number, such as
    // "yes", gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

std::optional<std::int32_t> IniFile::parseInteger(const QString& text)
{
    bool ok = false;
    // Hex takes no sign and needs a digit after "0x"; "0x" alone fails the size test and then
    // fails as decimal, since x is no digit.
    if (text.size() > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')) {
        const QStringView digits = QStringView(text).mid(2);
        if (!isDigits(digits, 16))
            return std::nullopt;
        const qulonglong n = digits.toULongLong(&ok, 16);
        // Values up to 0xFFFFFFFF pass, so "0x80000000" is accepted and handed to platform::wrap32
        // as a 64-bit value.
        if (!ok || n > 0xFFFFFFFFull)
            return std::nullopt;
        return platform::wrap32(static_cast<std::int64_t>(n));
    }
    const QStringView view(text);
    const bool signed_ = view.startsWith(u'-') || view.startsWith(u'+');
    if (!isDigits(view.mid(signed_ ? 1 : 0), 10))
        return std::nullopt;
    const qlonglong n = view.toLongLong(&ok, 10);
    // Refuses for example "2147483648"; a number too large for 64 bits is reported through ok.
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Refused before the file is opened, so a refused write never creates one.
    if (const QString problem = IniDocument::formatProblem(section, key, value); !problem.isEmpty())
        failWrite(problem);
    platform::RegularFile file(fileName_, platform::RegularFile::Access::ReadWriteCreate);
    // Checked under the lock: the file the name gives may have been replaced meanwhile.
    file.lock(true);
    if (!file.isOpen() || !file.ownerMayWrite())
        failWrite();
    std::optional<QByteArray> before = file.readAll();
    if (!before)
        failWrite();
    IniDocument document(*before);
    if (const QString problem = document.setValue(section, key, value); !problem.isEmpty())
        failWrite(problem);
    if (!file.rewrite(*before, document.bytes()))
        failWrite();
}

void IniFile::writeInteger(const QString& section, const QString& key, std::int32_t value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::failWrite(const QString& reason) const
{
    QString message = QStringLiteral("Unable to write to %1").arg(fileName_);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    throw platform::EIniFileException(message);
}
