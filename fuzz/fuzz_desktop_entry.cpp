// Shortcut files: the Exec line of a desktop entry starts exactly the program and the
// arguments given, read back as a desktop reads it.
#include "FuzzText.h"
#include "util/DesktopEntry.h"

#include <optional>

namespace {

// The value of a key as written in the file, with the value escapes undone.
QString unescapeValue(const QString& raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != u'\\' || i + 1 == raw.size()) {
            out += raw.at(i);
            continue;
        }
        const QChar e = raw.at(++i);
        out += e == u's' ? QChar(u' ')
            : e == u'n'  ? QChar(u'\n')
            : e == u't'  ? QChar(u'\t')
            : e == u'r'  ? QChar(u'\r')
                         : e;
    }
    return out;
}

// Splits an Exec value into the program and its arguments by the desktop entry rules:
// blanks separate; "..." quotes with \ escaping " ` $ \; "%%" is a literal "%" and any
// other "%" a field code (nullopt: the line would not start what was given).
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList out;
    QString current;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == u'%') {
            if (i + 1 == exec.size() || exec.at(i + 1) != u'%')
                return std::nullopt;
            current += u'%';
            inWord = true;
            ++i;
        } else if (c == u' ') {
            if (inWord)
                out.append(current);
            current.clear();
            inWord = false;
        } else if (c == u'"') {
            inWord = true;
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                const QChar q = exec.at(i);
                if (q == u'"')
                    break;
                if (q == u'\\') {
                    if (i + 1 == exec.size())
                        return std::nullopt;
                    const QChar e = exec.at(++i);
                    if (e != u'"' && e != u'`' && e != u'$' && e != u'\\')
                        return std::nullopt;
                    current += e;
                } else if (q == u'%') {
                    if (i + 1 == exec.size() || exec.at(i + 1) != u'%')
                        return std::nullopt;
                    current += u'%';
                    ++i;
                } else {
                    current += q;
                }
            }
        } else {
            // Outside quotes only plain characters may stand.
            if (QStringLiteral("\t\n\"'\\><~|&;$*?#()`").contains(c))
                return std::nullopt;
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        out.append(current);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList in = fuzz::decode(data, size).split(QChar(1));
    if (in.size() > 64)
        return 0;
    const QString program = in.takeFirst();
    if (program.isEmpty() || program.contains(QChar(0))
        || std::any_of(in.begin(), in.end(), [](const QString& a) { return a.contains(QChar(0)); }))
        return 0;

    DesktopEntry entry;
    entry.set(QStringLiteral("Exec"), DesktopEntry::execLine(program, in));
    const QStringList lines = entry.text().split(u'\n');
    FUZZ_CHECK(
        lines.size() == 3 && lines[0] == u"[Desktop Entry]" && lines[1].startsWith(u"Exec=") && lines[2].isEmpty());
    const std::optional<QStringList> started = splitExec(unescapeValue(lines[1].mid(5)));
    FUZZ_CHECK(started && *started == QStringList { program } + in);
    return 0;
}
