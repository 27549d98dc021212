/*
 * Parses the batch command line and drives one BatchJob over each named file or standard input, or
 * prints the help or the template instead. main builds a QCoreApplication first, since parse reads
 * QCoreApplication::arguments. The options then pick one of three paths: the help text, the
 * template, or runs. For runs, standard output gets a 64 KiB full buffer, and every file goes to
 * the same job so its header can be compared with the last one written. finish flushes before the
 * exit status is taken from allComputed.
 */
#include "batch/Batch.h"

#include "batch/BatchJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace batch {

namespace {

// Written unchanged to standard output for --help or -h.
constexpr const char* helpText = R"(Usage: oee                      start the calculator's window
       oee --batch [--format csv|jsonl] [FILE...]
       oee --batch [--format csv|jsonl] --template
       oee --journal-export FILE [--separator ';'|','] [--grouping GROUPING]
       oee --journal-import FILE
       oee --help

--batch computes runs from files without a window, with the window's own calculation and
texts, and writes one result line per run to standard output. It reads standard input
when no FILE (or "-") is given. No display is needed.

Input: CSV with a header line (the default), or JSON Lines (--format jsonl): one object
per run with the same names. A CSV header with ";" separates by ";" with a decimal comma,
otherwise by "," with a decimal point; fields may be quoted as RFC 4180 allows. Columns
come in any order; a missing one takes the window's initial value; an unknown one is an
error; blank lines are skipped. Inputs:
  ordered_min, planned_stops_min, changeover_min, unplanned_stops_min, breakdowns_min,
  working_min, normative_changeover_min     whole minutes
  rejects, quantity, pieces_per_cycle, breakdown_count    whole numbers
  cycle_s                  seconds, a decimal, read as the window's field reads it
  changeover_mode          0 not a loss, 1 a loss, 2 a loss above the normative time
  omit_time_base           0 or 1
Description columns (date YYYY-MM-DD, start HH:MM, line, shift, order, note, saved_at
ISO 8601, saved_by) are accepted and echoed; result columns in the input are computed
again.

Output, in the input's format and separators: every input column echoed, then
  operating_s, available_s, utilised_s, utilisation_loss_s      seconds
  operating_pct, availability_pct, utilisation_pct, quality_pct, oee_pct
                           the stored values, with the fewest digits that read back
  operating_text, availability_text, utilisation_text, quality_text, oee_text
  mttr, mtbf, reserve, availability_loss, utilisation_loss, reject_recovery
  consistency, warnings    as the window shows them, on one line ("; " between lines)
  error                    empty when the run computed
A CSV header is written again only where a file's columns differ from the last.

--template prints the header with every input column and a line of the initial values.

A bad run (a letter in a number, a value beyond 32 bits, a changeover mode other than 0-2,
a breakdown count of 0) gives one line on standard error with the file, line, column and
reason; its output line carries the inputs and the error, and no results. A breakdown
count of 0 computes everything else and leaves mttr and mtbf empty. The other runs go on.

Exit status: 0 when every run computed, 1 when some did not, 2 for bad usage.

--journal-export writes the runs of the journal the window uses (the embedded file, or
the server of the journal's settings) to FILE, newest first: a workbook when FILE ends
in .xlsx (a sheet of runs and a sheet of the roll-up by GROUPING: none, line, shift, day,
week or month), CSV when it ends in .csv (UTF-8 with a byte order mark, every field
quoted, texts that would be formulas with a leading "'"; --separator ';' with a decimal
comma, the default, or ',' with a decimal point). Columns: date, start, line, shift,
order, note, saved_at, saved_by, the inputs and the results above.

--journal-import reads runs from such a file into that journal: date and every input
column are required, the rest optional (saved_at and saved_by default to now and the
user). Each run is computed again; result columns are only compared, and a disagreement
is a warning on standard error. A bad line gives "oee: FILE:LINE: COLUMN: REASON" on
standard error and then nothing is stored: the file goes in whole or not at all. A
server's password the settings do not keep is read from ISC_PASSWORD.
Exit status: 0 when done, 1 when not (the journal unchanged), 2 for bad usage.
)";

// What the command line asks for; files keeps the order given, and "-" names standard input.
struct Options {
    Format format = Format::Csv;
    bool showTemplate = false;
    bool help = false;
    QStringList files;
};

// Writes the problem and a hint to standard error; the 2 it returns becomes the exit status for
// bad usage.
int usage(const QString& problem)
{
    std::fprintf(stderr, "oee: %s\nTry 'oee --help'.\n", qPrintable(problem));
    return 2;
}

// Reads every argument after the program name into options and returns the first problem, or
// nothing when all were understood. A lone "-" and any argument not starting with "-" is a file,
// and after "--" every argument is a file, even "--help". "--batch" is accepted and does nothing
// here, since it only selects this mode.
std::optional<QString> parse(const QStringList& args, Options& options)
{
    bool onlyFiles = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (onlyFiles || arg == u"-" || !arg.startsWith(u'-')) {
            options.files << arg;
        } else if (arg == u"--") {
            onlyFiles = true;
        } else if (arg == u"--batch") {
        } else if (arg == u"--help" || arg == u"-h") {
            options.help = true;
        } else if (arg == u"--template") {
            options.showTemplate = true;
        } else if (arg == u"--format" || arg.startsWith(u"--format=")) {
            QString value;
            if (arg == u"--format") {
                // The value is the next argument; with none left, e.g. "--format" as the last
                // word, it is a usage error rather than a read past the list.
                if (++i == args.size())
                    return QStringLiteral("--format needs a value: csv or jsonl");
                value = args.at(i);
            } else {
                // Skips the nine characters of "--format=", so "--format=jsonl" gives "jsonl".
                value = arg.mid(9);
            }
            if (value == u"csv")
                options.format = Format::Csv;
            else if (value == u"jsonl")
                options.format = Format::JsonLines;
            else
                return QStringLiteral("unknown format \"%1\": csv or jsonl").arg(value);
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(arg);
        }
    }
    // Checked after all arguments, so the order of --template and file names does not matter.
    if (options.showTemplate && !options.files.isEmpty())
        return QStringLiteral("--template reads no files");
    return std::nullopt;
}

// Encodes as UTF-8 and writes the bytes as they are; the caller supplies any newline.
void write(std::FILE* out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
}

} // namespace

// Scans the raw arguments, before any Qt object exists, for an exact "--batch", "--help" or "-h";
// "--format" alone does not select the mode.
bool requested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0 || std::strcmp(argv[i], "--help") == 0
            || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    Options options;
    if (const std::optional<QString> problem = parse(QCoreApplication::arguments(), options))
        return usage(*problem);
    // Help wins over --template and files when both are given, since it is checked first.
    if (options.help) {
        std::fputs(helpText, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.showTemplate) {
        write(stdout, templateText(options.format));
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Whole lines go out in large writes.
    static char outputBuffer[1 << 16];
    // Full buffering: output leaves when the 64 KiB buffer fills or at a flush. The buffer is
    // static so it outlives every write to stdout.
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    BatchJob job(options.format, stdout, stderr);
    // With no file named, standard input is read, as if "-" were given.
    if (options.files.isEmpty())
        options.files << QStringLiteral("-");
    for (const QString& name : options.files) {
        if (name == u"-") {
            job.run(stdin, name);
            continue;
        }
        // QFile::encodeName gives the name in the file system's local encoding for fopen; binary
        // mode hands the readers the bytes, line ends included, as they are.
        std::FILE* file = std::fopen(QFile::encodeName(name).constData(), "rb");
        if (!file) {
            // A file that cannot be opened is reported with the system's reason and marks the job
            // failed, but the remaining files are still read.
            job.reportUnreadable(name, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        job.run(file, name);
        std::fclose(file);
    }
    // The job keeps its own record of failures, and finish adds a failed write to it, so
    // allComputed covers both.
    job.finish();
    return job.allComputed() ? 0 : 1;
}

} // namespace batch
