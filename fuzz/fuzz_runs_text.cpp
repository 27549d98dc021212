// The readers of runs as text on arbitrary files: CSV records split into cells that,
// written again (as text, and as UTF-8 bytes that must be that text encoded), split into
// the same cells, plain ASCII records split and written from their bytes as from their
// text, and JSON Lines objects that read back the same once written again.
#include "FuzzText.h"
#include "runs/Csv.h"
#include "runs/JsonLines.h"
#include "runs/LineReader.h"

#include <QStringEncoder>

#include <cstdio>
#include <vector>

namespace {

void checkCsv(const QString& record, QChar separator)
{
    runs::CsvCells cells;
    const QString reason = cells.split(record, separator);
    if (!reason.isEmpty()) {
        FUZZ_CHECK(cells.size() == 0);
        return;
    }
    FUZZ_CHECK(cells.size() >= 1);
    runs::CsvFormat format;
    format.separator = separator;
    format.formulaSafe = record.size() % 2 == 1;
    QString again;
    runs::Utf8CsvLine bytes(format);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            again.append(separator);
        runs::appendCsvCell(again, cells.at(i), runs::CellKind::Text, format);
        bytes.appendCell(cells.at(i), runs::CellKind::Text);
    }
    // The byte line is the text line in UTF-8.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray encoded = utf8(again);
    FUZZ_CHECK(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())) == encoded);
    runs::CsvCells reread;
    FUZZ_CHECK(reread.split(again, separator).isEmpty());
    FUZZ_CHECK(reread.size() == cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        FUZZ_CHECK((format.formulaSafe ? runs::unprotectedText(reread.at(i)) : reread.at(i)) == cells.at(i));
}

// A plain ASCII record splits from its bytes into the cells of its text, and its cells
// written from their bytes are those written from their text.
void checkPlainCsv(const QByteArray& bytes, const QString& record, char separator)
{
    runs::AsciiCells ascii;
    ascii.split(bytes, separator);
    runs::CsvCells cells;
    FUZZ_CHECK(cells.split(record, QChar::fromLatin1(separator)).isEmpty());
    FUZZ_CHECK(ascii.size() == cells.size());
    runs::CsvFormat format;
    format.separator = QChar::fromLatin1(separator);
    format.formulaSafe = record.size() % 2 == 1;
    format.quoteAll = record.size() % 3 == 1;
    runs::Utf8CsvLine fromBytes(format);
    runs::Utf8CsvLine fromText(format);
    bool carriageReturn = false;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        FUZZ_CHECK(ascii.text(i) == cells.at(i));
        FUZZ_CHECK(QLatin1StringView(ascii.bytes(i)) == cells.at(i));
        carriageReturn = carriageReturn || cells.at(i).contains(u'\r');
        fromBytes.appendAsciiCell(ascii.text(i), ascii.bytes(i), runs::CellKind::Text);
        fromText.appendCell(cells.at(i), runs::CellKind::Text);
    }
    FUZZ_CHECK(ascii.anyCarriageReturn() == carriageReturn);
    FUZZ_CHECK(QByteArrayView(fromBytes.data(), static_cast<qsizetype>(fromBytes.size()))
        == QByteArrayView(fromText.data(), static_cast<qsizetype>(fromText.size())));
}

void checkJson(const QString& line)
{
    std::vector<runs::JsonMember> members;
    if (!runs::readJsonObject(line, members).isEmpty())
        return;
    QString again = QStringLiteral("{");
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0)
            again.append(u',');
        runs::appendJsonString(again, members[i].key);
        again.append(u':');
        runs::appendJsonValue(again, members[i]);
    }
    again.append(u'}');
    std::vector<runs::JsonMember> reread;
    FUZZ_CHECK(runs::readJsonObject(again, reread).isEmpty());
    FUZZ_CHECK(reread.size() == members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        FUZZ_CHECK(reread[i].key == members[i].key);
        FUZZ_CHECK(reread[i].type == members[i].type);
        FUZZ_CHECK(reread[i].text == members[i].text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    runs::LineReader lines(file, 4096);
    runs::CsvRecordReader records(lines);
    QString record;
    QString problem;
    bool first = true;
    while (records.next(record, problem)) {
        FUZZ_CHECK(records.firstLine() >= 1);
        if (first)
            checkCsv(record, runs::separatorOfHeader(record));
        first = false;
        checkCsv(record, u',');
        checkCsv(record, u';');
        if (records.plainAscii() && problem.isEmpty()) {
            FUZZ_CHECK(QString::fromLatin1(records.bytes()) == record);
            checkPlainCsv(records.bytes(), record, ',');
            checkPlainCsv(records.bytes(), record, ';');
        }
        checkJson(record);
    }
    std::fclose(file);
    return 0;
}
