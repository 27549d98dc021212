/*
 * Handles --journal-export and --journal-import without a window: it parses the options, opens the
 * journal from the saved settings and hands it to the export or the import. main creates the
 * QCoreApplication, parses, and then runs the one command inside a try. A platform::Error becomes
 * a message and status 1, and bad usage gives 2. The import writes each problem and each
 * disagreement with a computed result to standard error as it is found.
 */
#include "batch/JournalCommand.h"

#include "journal/Export.h"
#include "journal/Import.h"
#include "journal/Settings.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <optional>

namespace journalcli {

namespace {

enum class Command { None, Export, Import };

// The defaults, ";" and no grouping, hold when the options leave them out.
struct Options {
    Command command = Command::None;
    QString file;
    QChar separator = u';';
    journal::Grouping grouping = journal::Grouping::None;
};

void write(std::FILE* out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
}

int usage(const QString& problem)
{
    write(stderr, QStringLiteral("oee: %1\nTry 'oee --help'.\n").arg(problem));
    return 2;
}

// Maps an exact, case-sensitive name to its grouping, e.g. "week" to Grouping::Week; any other
// text, "Week" included, gives nothing.
std::optional<journal::Grouping> groupingNamed(const QString& name)
{
    using journal::Grouping;
    const std::pair<const char*, Grouping> names[]
        = { { "none", Grouping::None }, { "line", Grouping::Line }, { "shift", Grouping::Shift },
              { "day", Grouping::Day }, { "week", Grouping::Week }, { "month", Grouping::Month } };
    for (const auto& [text, grouping] : names)
        if (name == QLatin1StringView(text))
            return grouping;
    return std::nullopt;
}

// Accepts each option as "--name value" or "--name=value" and allows one command, once. The first
// problem ends the parse.
std::optional<QString> parse(const QStringList& args, Options& options)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // "--name value" or "--name=value".
        const auto value = [&](const QString& name) -> std::optional<QString> {
            // For "--name" it takes the next argument and advances i, or gives nothing when none
            // is left. For "--name=x" it returns what follows "=", e.g. "--separator=," gives ",".
            if (arg == name) {
                if (i + 1 == args.size())
                    return std::nullopt;
                return args.at(++i);
            }
            return arg.mid(name.size() + 1);
        };
        // Matches the exact name or the name followed by "=", so "--separatorX" is an unknown
        // option rather than a separator.
        const auto is = [&arg](const QString& name) { return arg == name || arg.startsWith(name + u'='); };
        if (is(QStringLiteral("--journal-export")) || is(QStringLiteral("--journal-import"))) {
            const bool exporting = arg.startsWith(QStringLiteral("--journal-export"));
            const QString name = exporting ? QStringLiteral("--journal-export") : QStringLiteral("--journal-import");
            // A second command, even the same one repeated, is a usage error.
            if (options.command != Command::None)
                return QStringLiteral("one of --journal-export and --journal-import, once");
            const std::optional<QString> file = value(name);
            // An empty name, as in "--journal-export=", is refused as missing.
            if (!file || file->isEmpty())
                return name + QStringLiteral(" needs a file");
            options.command = exporting ? Command::Export : Command::Import;
            options.file = *file;
        } else if (is(QStringLiteral("--separator"))) {
            const std::optional<QString> v = value(QStringLiteral("--separator"));
            // Only ";" or "," is taken, so front is the separator itself.
            if (!v || (*v != u";" && *v != u","))
                return QStringLiteral("--separator needs \";\" or \",\"");
            options.separator = v->front();
        } else if (is(QStringLiteral("--grouping"))) {
            const std::optional<QString> v = value(QStringLiteral("--grouping"));
            const std::optional<journal::Grouping> g = v ? groupingNamed(*v) : std::nullopt;
            if (!g)
                return QStringLiteral("--grouping needs none, line, shift, day, week or month");
            options.grouping = *g;
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(arg);
        }
    }
    return std::nullopt;
}

// The journal the window uses. A server's password that is not kept comes from ISC_PASSWORD,
// as Firebird's own tools take it.
std::unique_ptr<journal::Store> openJournal()
{
    journal::Connection where = journal::loadSettings().connection;
    // Only a server connection with no kept password reads the environment; an embedded journal is
    // left as it is.
    if (!where.embedded() && where.password.isEmpty())
        where.password = qEnvironmentVariable("ISC_PASSWORD");
    // Not created before a run is stored: an export of a journal never used is empty.
    return journal::Store::open(where, true);
}

int exportJournal(const Options& options)
{
    // The file's ending picks the format, with the separator for CSV. Any other ending is a usage
    // error, status 2, before the journal is opened.
    const std::optional<journal::FileFormat> format = journal::formatOfName(options.file, options.separator);
    if (!format)
        return usage(QStringLiteral("the file's name must end in .xlsx or .csv: %1").arg(options.file));
    journal::ExportOptions exportOptions;
    exportOptions.format = *format;
    exportOptions.grouping = options.grouping;
    const std::int64_t count = journal::exportRuns(*openJournal(), options.file, exportOptions);
    write(stdout, QStringLiteral("%1: %2 runs exported\n").arg(options.file).arg(count));
    return 0;
}

int importJournal(const Options& options)
{
    const QString& file = options.file;
    journal::ImportOptions importOptions;
    importOptions.maxListed = 0; // every line goes to standard error as it is found
    // Each problem goes out as "oee: FILE:LINE: COLUMN: REASON", without the column part when it
    // is empty.
    importOptions.onProblem = [&file](const journal::ImportProblem& p) {
        write(stderr,
            QStringLiteral("oee: %1:%2: %3%4\n")
                .arg(file)
                .arg(p.line)
                .arg(p.column.isEmpty() ? QString() : p.column + QStringLiteral(": "), p.reason));
    };
    importOptions.onMismatch = [&file](const journal::ImportMismatch& m) {
        write(stderr,
            QStringLiteral("oee: %1:%2: %3: warning: the file gives \"%4\", the calculation \"%5\"\n")
                .arg(file)
                .arg(m.line)
                .arg(m.column, m.inFile, m.computed));
    };
    // A readable header selects the saved column mapping for it; otherwise the mapping is left
    // unset.
    QStringList header;
    if (journal::readImportHeader(file, header).isEmpty())
        importOptions.mapping = journal::loadImportMapping(header);
    const journal::ImportReport report = journal::importRuns(*openJournal(), file, importOptions);
    // On failure nothing was imported, and problemCount and runs give the totals for the summary
    // line.
    if (!report.ok()) {
        write(stderr,
            QStringLiteral("oee: %1: nothing imported: %2 problems in %3 lines\n")
                .arg(file)
                .arg(report.problemCount)
                .arg(report.runs));
        return 1;
    }
    write(stdout, QStringLiteral("%1: %2 runs imported\n").arg(file).arg(report.stored));
    return 0;
}

} // namespace

// Matches "--journal-export" or "--journal-import" exactly or followed by "=", on the raw
// arguments before Qt starts; "--journal-exports" does not match.
bool requested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* name : { "--journal-export", "--journal-import" }) {
            const std::size_t n = std::strlen(name);
            if (std::strncmp(argv[i], name, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
                return true;
        }
    }
    return false;
}

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    Options options;
    if (const std::optional<QString> problem = parse(QCoreApplication::arguments(), options))
        return usage(*problem);
    try {
        const int status = options.command == Command::Export ? exportJournal(options) : importJournal(options);
        // A failed flush of the summary on standard output turns success into 1.
        return std::fflush(stdout) == 0 ? status : 1;
    } catch (const platform::Error& e) {
        write(stderr, QStringLiteral("oee: %1\n").arg(e.message()));
        return 1;
    }
}

} // namespace journalcli
