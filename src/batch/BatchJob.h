#pragma once

#include "runs/Columns.h"
#include "runs/Csv.h"
#include "runs/JsonLines.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <cstdint>
#include <cstdio>
#include <vector>

// Computes files of runs as the window computes one: reads each run, computes it with
// the window's recalculation and writes its line of results. Files are read line by line.
namespace batch {

enum class Format { Csv, JsonLines };

class BatchJob {
public:
    BatchJob(Format format, std::FILE* out, std::FILE* err);

    // Reads the runs of `file` (already open) and writes their results; `name` names it in
    // messages. Returns false when some run did not compute.
    bool run(std::FILE* file, const QString& name);
    // Reports a file that could not be read at all.
    void reportUnreadable(const QString& name, const QString& reason);
    // Flushes the output; false (and a message) when the output could not be written.
    bool finish();

    bool allComputed() const { return allComputed_; }

private:
    bool runCsv(std::FILE* file, const QString& name);
    bool runJsonLines(std::FILE* file, const QString& name);
    // Computes the run read so far unless reading failed, and reports its failure.
    void compute(runs::Run& run, const QString& name, std::int64_t line, QString& error);
    // Computes the run unless `error` tells why it was not read, in which case its results
    // hold only that error; true when it was read.
    bool finishRun(runs::Run& run, QString error, const QString& name, std::int64_t line);
    // Reports a read that failed before the end of the file.
    bool endOfFile(const runs::LineReader& lines, const QString& name);
    void report(const QString& where, const QString& reason);
    void appendJsonResults(QString& line, const runs::Run& run, bool read);
    void writeLine(const QString& line);

    Format format_;
    std::FILE* out_;
    std::FILE* err_;
    runs::Run initialRun_; // what every column a file leaves out takes
    bool allComputed_ = true;
    bool anyOutput_ = false;
    QString lastHeader_;
    QString line_; // of JSON Lines
    QString cell_;
    std::vector<QString> resultKeys_; // of JSON Lines, with the comma before each but the first
    QByteArray bytes_;
    QStringEncoder utf8_ { QStringEncoder::Utf8 };
};

// The template: every input column with the window's initial value, as a header and one
// line of CSV (";" with a decimal comma where the user's numbers have one, "," otherwise)
// or as one JSON object.
QString templateText(Format format);

} // namespace batch
