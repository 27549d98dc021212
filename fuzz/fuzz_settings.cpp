// Settings files: a write of (section, key, value) into any file either reads back or is
// refused with the file untouched, and never changes another entry.
#include "FuzzText.h"
#include "platform/Errors.h"
#include "util/IniFile.h"
#include "util/Tmyfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

QString settingsFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.ini"));
}

QByteArray contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive) == 0;
}

// (section, key) of the entries the file seems to hold, read loosely line by line; the
// library decides what they hold.
std::vector<std::pair<QString, QString>> entriesOf(const QString& fileName)
{
    std::vector<std::pair<QString, QString>> out;
    QString section;
    for (const QString& line :
        QString::fromUtf8(contents(fileName)).split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[')) {
            section = t.mid(1, t.indexOf(u']') - 1);
        } else if (const qsizetype eq = t.indexOf(u'='); eq > 0 && out.size() < 32) {
            out.emplace_back(section, t.left(eq));
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The file's bytes as they are, then the three texts to write.
    const QStringList in = fuzz::pieces(data, size, 4);
    const QString fileName = settingsFile();
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(in[0].toUtf8());
        if (data[0] & 2)
            file.write("\xff\x80"); // not UTF-8: the file is read as Windows-1250
    }
    const QString& section = in[1];
    const QString& key = in[2];
    const QString& value = in[3];

    const QByteArray before = contents(fileName);
    std::vector<std::pair<std::pair<QString, QString>, QString>> others;
    for (const auto& entry : entriesOf(fileName))
        if (!(sameName(entry.first, section) && sameName(entry.second, key)))
            others.push_back({ entry, Tmyfile::IniReadString(fileName, entry.first, entry.second) });

    try {
        Tmyfile::IniWriteString(fileName, section, key, value);
    } catch (const platform::EIniFileException&) {
        FUZZ_CHECK(contents(fileName) == before);
        return 0;
    }
    FUZZ_CHECK(Tmyfile::IniReadString(fileName, section, key) == value.left(IniFile::MaxValueLength));
    for (const auto& [entry, old] : others)
        FUZZ_CHECK(Tmyfile::IniReadString(fileName, entry.first, entry.second) == old);
    return 0;
}
