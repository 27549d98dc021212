// The workbook reader on arbitrary files: it gives rows or a reason, within its bounds,
// and never reads past the end of what it was given.
#include "FuzzText.h"
#include "runs/Xlsx.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString workbookFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.xlsx"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = workbookFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    runs::XlsxReader reader;
    const QString reason = reader.open(path);
    std::vector<QString> cells;
    QString problem;
    if (!reason.isEmpty()) {
        FUZZ_CHECK(!reader.next(cells, problem));
        return 0;
    }
    std::int64_t rows = 0;
    while (reader.next(cells, problem)) {
        FUZZ_CHECK(cells.size() <= 16384);
        FUZZ_CHECK(reader.rowNumber() > 0);
        ++rows;
    }
    FUZZ_CHECK(!reader.next(cells, problem));
    return 0;
}
