/*
 * Tests the Tmysystem helpers: user and host names, RandomInteger's ranges and spread, the
 * WinToIso and EnDeCode text conversions, the desktop entries that CreateShellLink and CreateLink
 * write, WaitWithProcess's event handling, the program folder paths, and how odpalwww, odpal and
 * odpalzparametrami hand targets to the shell. Shell calls go to a ShellRecorder, whose scoped
 * open and run handlers only record the target or command, so nothing is launched. main builds a
 * TestHome and hands it to TestSystem by reference, and the tests that need a home folder write
 * under it.
 */
#include "Probe.h"
#include "TestHome.h"

#include "platform/CodePage.h"
#include "platform/Shell.h"
#include "util/Tmysystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Returns an empty array for a missing file as well as an empty one, so comparisons treat both
// alike.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each byte becomes the character with that code point (0 to 255), so rows can state single-byte
// input without a codec; {0x41} gives "A".
QString latin1(std::initializer_list<unsigned char> bytes)
{
    QString s;
    for (const unsigned char b : bytes)
        s += QChar(char16_t(b));
    return s;
}

// Records what the shell was asked to open or start; nothing is launched.
class ShellRecorder {
public:
    // The lambdas capture this and fill the two vectors below; runSucceeds is what every run
    // reports, and false lets a test see what the caller does after a failed start.
    explicit ShellRecorder(bool runSucceeds = true)
        : open_([this](const QString& target) {
            opened.push_back(target);
            return true;
        })
        , run_([this, runSucceeds](const platform::ShellCommand& command) {
            started.push_back(command);
            return runSucceeds;
        })
    {
    }

    // Every target passed to the open handler, in call order.
    std::vector<QString> opened;
    // Every command passed to the run handler, in call order.
    std::vector<platform::ShellCommand> started;

private:
    // Declared after the vectors, so these handlers are destroyed before the vectors they write
    // into.
    platform::ScopedShellOpenHandler open_;
    platform::ScopedShellRunHandler run_;
};

// Returns the rest of the first line that starts with key and '=', decoded as UTF-8, or nothing
// when no line does; all lines are searched, whatever section they are in. With key "URL", the
// line "URL=x" gives "x".
std::optional<QString> desktopValue(const QByteArray& entry, const QByteArray& key)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return std::nullopt;
}

} // namespace

// Keeps a reference to the TestHome that main builds, which is the home folder the link tests
// write into.
class TestSystem : public QObject {
    Q_OBJECT

public:
    // Only the reference is kept, so home must outlive this object, as it does in main.
    explicit TestSystem(const TestHome& home)
        : home_(home)
    {
    }

private Q_SLOTS:

    void userAndComputerNames();
    void randomInteger_data();
    void randomInteger();
    void randomIntegerSpreads();
    void winToIso_data();
    void winToIso();
    void enDeCode_data();
    void enDeCode();

    void shellLinkIsAValidDesktopEntry_data();
    void shellLinkIsAValidDesktopEntry();
    void shellLinkRefusals();
    void createLink_data();
    void createLink();
    void createLinkRefusals_data();
    void createLinkRefusals();

    void waitWithProcess();
    void programFolder();
    void openWebAddress_data();
    void openWebAddress();
    void defaultHandlerArgument_data();
    void defaultHandlerArgument();
    void openFilesAndPrograms();

private:
    const TestHome& home_;
};

// The user name must equal what `id -un` prints for this process.
void TestSystem::userAndComputerNames()
{
    QProcess id;
    id.start("id", { "-un" });
    QVERIFY(id.waitForFinished());
    QCOMPARE(Tmysystem::GetNetUser(), QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed());

    // As the superuser, the home root is opened to everyone and a probe run as an unprivileged
    // user must report "nobody".
    if (geteuid() == 0) {
        openToEveryone(home_.root(), false);
        const ProbeResult other = runProbeUnprivileged({ "user" });
        QCOMPARE(other.exitCode, 0);
        QCOMPARE(other.output, QStringLiteral("nobody"));
    }

    // The network name must match the host name ignoring case, with a first character that is not
    // a lowercase letter and no uppercase letter after it; host "myhost" must give "Myhost".
    const QString host = QSysInfo::machineHostName();
    const QString name = Tmysystem::GetNetworkName();
    QCOMPARE(name.size(), host.size());
    QCOMPARE(name.compare(host, Qt::CaseInsensitive), 0);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (i == 0)
            QVERIFY(!(c >= u'a' && c <= u'z'));
        else
            QVERIFY(!(c >= u'A' && c <= u'Z'));
    }
}

// A range of 5 to 5 gives only 5, and a reversed one gives only low; 0 to 2 never gives 2, so high
// is excluded; a range ending at INT32_MAX must still give only INT32_MAX - 1.
void TestSystem::randomInteger_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QSet<int>>("expected");
    QTest::newRow("empty range") << 5 << 5 << QSet<int> { 5 };
    QTest::newRow("reversed range") << 7 << 3 << QSet<int> { 7 };
    QTest::newRow("two values") << 0 << 2 << QSet<int> { 0, 1 };
    QTest::newRow("negative range") << -3 << 0 << QSet<int> { -3, -2, -1 };
    QTest::newRow("one value below the top") << INT32_MAX - 1 << INT32_MAX << QSet<int> { INT32_MAX - 1 };
}

// The seen set must equal expected exactly: a value outside the range fails, and so does one never
// drawn; with at most three values, 300 draws leave one out only with negligible chance.
void TestSystem::randomInteger()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QSet<int>, expected);
    QSet<int> seen;
    for (int i = 0; i < 300; ++i)
        seen.insert(Tmysystem::RandomInteger(low, high));
    QCOMPARE(seen, expected);
}

// Fifty draws from a million values almost never repeat, so 40 or fewer distinct ones means quick
// calls repeat each other; over the whole int range INT32_MAX must never appear, and both signs
// must.
void TestSystem::randomIntegerSpreads()
{
    QSet<int> small;
    QSet<int> whole;
    for (int i = 0; i < 50; ++i) {
        small.insert(Tmysystem::RandomInteger(0, 1000000));
        const int v = Tmysystem::RandomInteger(INT32_MIN, INT32_MAX);
        QVERIFY(v != INT32_MAX);
        whole.insert(v);
    }
    QVERIFY2(small.size() > 40, "calls in quick succession repeat their numbers");
    QVERIFY(whole.size() > 40);
    QVERIFY(std::any_of(whole.begin(), whole.end(), [](int v) { return v < 0; }));
    QVERIFY(std::any_of(whole.begin(), whole.end(), [](int v) { return v > 0; }));
}

void TestSystem::winToIso_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ascii unchanged") << "Abc 123"
                                     << "Abc 123";
    QTest::newRow("letters that move") << latin1({ 0xB9, 0x9C, 0x9F, 0xA5, 0x8C, 0x8F })
                                       << latin1({ 0xB1, 0xB6, 0xBC, 0xA1, 0xA6, 0xAC });
    QTest::newRow("letters on the same byte")
        << latin1({ 0xB3, 0xA3, 0xF3, 0xBF, 0xE6, 0xEA }) << latin1({ 0xB3, 0xA3, 0xF3, 0xBF, 0xE6, 0xEA });
    QTest::newRow("signs Latin-2 lacks") << latin1({ 0x80, 0x84, 0x96 }) << "???";
    QTest::newRow("undefined byte") << latin1({ 0x81 }) << "?";
    QTest::newRow("not a byte") << QStringLiteral("a\u0105b") << "a?b";
}

void TestSystem::winToIso()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Tmysystem::WinToIso(input), expected);
}

void TestSystem::enDeCode_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << QString() << QString();
    // 'A' 0x41 -> 0xBE 'ľ'; 'z' 0x7A -> 0x85 '…'; 'ł' 0xB3 -> 0x4C 'L'.
    QTest::newRow("bytes complemented in Windows-1250") << QStringLiteral("Azł") << QStringLiteral("ľ…L");
    // The two characters swap places, and the zero character is kept rather than ending the
    // string.
    QTest::newRow("zero and 255") << QStringLiteral("\u02D9") + QChar(u'\0') << QChar(u'\0') + QStringLiteral("\u02D9");
}

// Checking both directions shows EnDeCode undoes itself on each row; the sentence with Polish
// letters checks that applying it twice restores any such text.
void TestSystem::enDeCode()
{
    QFETCH(QString, input);
    QFETCH(QString, encoded);
    QCOMPARE(Tmysystem::EnDeCode(input), encoded);
    QCOMPARE(Tmysystem::EnDeCode(encoded), input);

    const QString polish = QStringLiteral("Zażółć gęślą jaźń, 100 zł!");
    QCOMPARE(Tmysystem::EnDeCode(Tmysystem::EnDeCode(polish)), polish);
}

// exec is the expected Exec line: a percent sign is doubled, a target with a blank is quoted, a
// backslashed target gets slashes, and $, backquote and backslash in parameters are escaped inside
// quotes; a newline in the description must appear as the two characters \n; an item makes a Link
// entry with a URL and no Exec.
void TestSystem::shellLinkIsAValidDesktopEntry_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QUrl>("item");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("comment");
    QTest::newRow("plain program") << "/opt/prog/raport"
                                   << ""
                                   << "Raport" << QUrl() << "/opt/prog/raport"
                                   << "Raport";
    QTest::newRow("blanks, quotes and percent") << "/opt/my prog/raport"
                                                << "-a \"b c\" 100%"
                                                << "Opis" << QUrl() << "\"/opt/my prog/raport\" -a \"b c\" 100%%"
                                                << "Opis";
    QTest::newRow("backslash path and special characters")
        << "C:\\Prog\\run.exe"
        << "$HOME `x` a\\b"
        << "" << QUrl() << R"(C:/Prog/run.exe "\\$HOME" "\\`x\\`" "a\\\\b")"
        << "";
    QTest::newRow("line breaks stay inside the value") << "/opt/prog/raport"
                                                       << ""
                                                       << "one\nNoDisplay=true" << QUrl() << "/opt/prog/raport"
                                                       << "one\\nNoDisplay=true";
    QTest::newRow("item list as a link entry") << "/ignored"
                                               << ""
                                               << "Strona" << QUrl("https://example.com/a b") << ""
                                               << "Strona";
}

// The file name has a blank and non-ASCII letters, and Name must be that name without ".desktop".
void TestSystem::shellLinkIsAValidDesktopEntry()
{
    QFETCH(QString, target);
    QFETCH(QString, parameters);
    QFETCH(QString, description);
    QFETCH(QUrl, item);
    QFETCH(QString, exec);
    QFETCH(QString, comment);
    QTemporaryDir dir;
    const QString file = dir.filePath("Mój skrót.desktop");

    QVERIFY(Tmysystem::CreateShellLink(
        file, target, description, "/opt/prog", parameters, "/opt/prog/raport.png", 3, 0x0452, ssMaximized, item));

    const QByteArray entry = readAll(file);
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    QCOMPARE(desktopValue(entry, "Name"), QStringLiteral("Mój skrót"));
    QCOMPARE(desktopValue(entry, "Comment").value_or(QString()), comment);
    QCOMPARE(desktopValue(entry, "Icon"), QStringLiteral("/opt/prog/raport.png"));
    QCOMPARE(entry.count('\n'), entry.split('\n').count() - 1);
    // No NoDisplay key may appear, which catches a description newline written through unescaped.
    QVERIFY(!desktopValue(entry, "NoDisplay"));
    if (item.isValid()) {
        QCOMPARE(desktopValue(entry, "Type"), QStringLiteral("Link"));
        QCOMPARE(desktopValue(entry, "URL"), QStringLiteral("https://example.com/a%20b"));
        QVERIFY(!desktopValue(entry, "Exec"));
    } else {
        QCOMPARE(desktopValue(entry, "Type"), QStringLiteral("Application"));
        QCOMPARE(desktopValue(entry, "Exec"), exec);
        QCOMPARE(desktopValue(entry, "Path"), QStringLiteral("/opt/prog"));
    }

    // The external validator is optional: without it the test skips, after the checks above have
    // passed.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, { file });
    QVERIFY(validate.waitForFinished());
    const QString report = QString::fromUtf8(validate.readAll());
    QVERIFY2(validate.exitCode() == 0 && !report.contains("error"), qPrintable(report));
}

// A missing folder, an empty target and an empty file name must each be refused, and none may
// leave x.desktop behind.
void TestSystem::shellLinkRefusals()
{
    QTemporaryDir dir;
    QVERIFY(
        !Tmysystem::CreateShellLink(dir.filePath("missing/x.desktop"), "/bin/true", "", "", "", "", 0, 0, ssNormal));
    QVERIFY(!Tmysystem::CreateShellLink(dir.filePath("x.desktop"), "", "", "", "", "", 0, 0, ssNormal));
    QVERIFY(!Tmysystem::CreateShellLink("", "/bin/true", "", "", "", "", 0, 0, ssNormal));
    QVERIFY(!QFileInfo::exists(dir.filePath("x.desktop")));
}

// f picks the folder under the home: 0 the desktop, 1 and 3 the same applications folder, 2
// autostart.
void TestSystem::createLink_data()
{
    QTest::addColumn<int>("f");
    QTest::addColumn<QString>("folder");
    QTest::newRow("0 desktop") << 0 << "Desktop";
    QTest::newRow("1 application menu") << 1 << ".local/share/applications";
    QTest::newRow("2 autostart") << 2 << ".config/autostart";
    QTest::newRow("3 programs of the menu") << 3 << ".local/share/applications";
}

// A file left by an earlier run is removed first, so the entry read is this call's; the
// backslashed target gets slashes, Path is its folder with a trailing slash, the icon is the
// target itself, and the owner must be able to execute the file.
void TestSystem::createLink()
{
    QFETCH(int, f);
    QFETCH(QString, folder);
    const QString file = home_.home() + "/" + folder + "/Raport.desktop";
    QFile::remove(file);

    QVERIFY(Tmysystem::CreateLink("Raport", "C:\\Prog\\raport.exe", "Roczny raport", f));

    const QByteArray entry = readAll(file);
    QCOMPARE(desktopValue(entry, "Name"), QStringLiteral("Raport"));
    QCOMPARE(desktopValue(entry, "Exec"), QStringLiteral("C:/Prog/raport.exe"));
    QCOMPARE(desktopValue(entry, "Path"), QStringLiteral("C:/Prog/"));
    QCOMPARE(desktopValue(entry, "Icon"), QStringLiteral("C:/Prog/raport.exe"));
    QCOMPARE(desktopValue(entry, "Comment"), QStringLiteral("Roczny raport"));
    QVERIFY(QFileInfo(file).permission(QFile::ExeOwner));
}

void TestSystem::createLinkRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("f");
    QTest::newRow("unknown folder 4") << "Raport" << 4;
    QTest::newRow("unknown folder -1") << "Raport" << -1;
    QTest::newRow("empty name") << "" << 0;
    QTest::newRow("name climbing out of the folder") << "../../Raport" << 0;
    QTest::newRow("name with a backslash") << "..\\Raport" << 0;
}

// Every entry under the home root, hidden ones included, is listed before and after; a refused
// call must not add any file or folder there, even through "../../" or a backslash in the name.
void TestSystem::createLinkRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, f);
    const QSet<QString> before = [&] {
        QSet<QString> all;
        QDirIterator it(
            home_.root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            all.insert(it.next());
        return all;
    }();
    QVERIFY(!Tmysystem::CreateLink(name, "/opt/prog/raport", "", f));
    QSet<QString> after;
    QDirIterator it(home_.root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        after.insert(it.next());
    QCOMPARE(after, before);
}

// The queued lambda runs only when events are processed: waits of 0 and -5 must not process them,
// a wait of 1 must.
void TestSystem::waitWithProcess()
{
    bool handled = false;
    QMetaObject::invokeMethod(
        this, [&] { handled = true; }, Qt::QueuedConnection);
    Tmysystem::WaitWithProcess(0);
    Tmysystem::WaitWithProcess(-5);
    QVERIFY(!handled);
    Tmysystem::WaitWithProcess(1);
    QVERIFY(handled);
}

// MojKatalog is the program's folder with a trailing slash; PodKatalog appends the subfolder,
// turning backslashes into slashes and adding a trailing slash.
void TestSystem::programFolder()
{
    const QString mine = QCoreApplication::applicationDirPath() + "/";
    QCOMPARE(Tmysystem::MojKatalog(), mine);
    QCOMPARE(Tmysystem::PodKatalog("dane"), mine + "dane/");
    QCOMPARE(Tmysystem::PodKatalog("dane\\2012"), mine + "dane/2012/");
}

void TestSystem::openWebAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::newRow("www in capitals unchanged") << "WWW.Example.com/a"
                                               << "WWW.Example.com/a";
    QTest::newRow("https unchanged") << "https://example.com/x?a=1"
                                     << "https://example.com/x?a=1";
    QTest::newRow("http in capitals unchanged") << "HTTP://example.com"
                                                << "HTTP://example.com";
    QTest::newRow("bare host gets http") << "example.com"
                                         << "http://example.com";
    QTest::newRow("ftp gets http in front of its scheme") << "ftp://host/f"
                                                          << "http://ftp://host/f";
    QTest::newRow("ftp address exactly as given after http://") << "ftp://pliki.przyklad.pl/a.zip"
                                                                << "http://ftp://pliki.przyklad.pl/a.zip";
    QTest::newRow("escapes and blanks as given") << "www.example.com/a b%41"
                                                 << "www.example.com/a b%41";
    QTest::newRow("other schemes never reach the shell") << "javascript:alert(1)" << QString();
}

// Exactly one open is expected, or none, and never a started program; an empty address opens
// nothing.
void TestSystem::openWebAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    ShellRecorder shell;
    Tmysystem::odpalwww(address);
    QCOMPARE(shell.opened.size(), std::size_t(opened.isEmpty() ? 0 : 1));
    if (!opened.isEmpty())
        QCOMPARE(shell.opened.front(), opened);
    QVERIFY(shell.started.empty());

    ShellRecorder none;
    Tmysystem::odpalwww(QString());
    QVERIFY(none.opened.empty());
}

void TestSystem::defaultHandlerArgument_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("argument");
    QTest::newRow("www address") << QUrl("WWW.Example.com") << "http://WWW.Example.com";
    QTest::newRow("web address") << QUrl("https://example.com") << "https://example.com";
    QTest::newRow("local file") << QUrl::fromLocalFile("/tmp/a b.txt") << "/tmp/a b.txt";
    QTest::newRow("file named www in the current folder") << QUrl::fromLocalFile("/tmp/www") << "/tmp/www";
}

void TestSystem::defaultHandlerArgument()
{
    QFETCH(QUrl, url);
    QFETCH(QString, argument);
    QString target;
    platform::ScopedShellOpenHandler recorder([&](const QString& t) {
        target = t;
        return true;
    });
    platform::ShellOpen(url);
    QCOMPARE(platform::shellOpenArgument(target), argument);
}

// A document given as an ANSI path with backslashes must be opened; the executable script must be
// started with no arguments; odpalzparametrami finds a bare name in the given folder or, for "sh",
// on the search path, and splits parameters keeping quoted blanks; a failed start falls back to
// opening the program; an empty name does nothing.
void TestSystem::openFilesAndPrograms()
{
    QTemporaryDir dir;
    const QString document = dir.filePath("Zażółć.txt");
    const QString program = dir.filePath("run.sh");
    QFile(document).open(QIODevice::WriteOnly);
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));

    {
        ShellRecorder shell;
        Tmysystem::odpal(platform::toAnsi(QString(document).replace(u'/', u'\\')));
        QCOMPARE(shell.opened.size(), std::size_t { 1 });
        QCOMPARE(shell.opened.front(), document);
        QVERIFY(shell.started.empty());
    }
    {
        ShellRecorder shell;
        Tmysystem::odpal(platform::toAnsi(program));
        QCOMPARE(shell.started.size(), std::size_t { 1 });
        QCOMPARE(shell.started.front().program, program);
        QVERIFY(shell.started.front().arguments.isEmpty());
        QVERIFY(shell.opened.empty());
    }
    {
        ShellRecorder shell;
        Tmysystem::odpalzparametrami("run.sh", "-x \"a b\" c", dir.path());
        QCOMPARE(shell.started.size(), std::size_t { 1 });
        QCOMPARE(shell.started.front().program, program);
        QCOMPARE(shell.started.front().arguments, (QStringList { "-x", "a b", "c" }));
        QCOMPARE(shell.started.front().workingDirectory, dir.path());
    }
    {
        ShellRecorder shell;
        Tmysystem::odpalzparametrami("sh", "-c true", QString());
        QCOMPARE(shell.started.size(), std::size_t { 1 });
        QCOMPARE(shell.started.front().program, QStandardPaths::findExecutable("sh"));
    }
    {
        ShellRecorder failing(false);
        Tmysystem::odpalzparametrami(program, "", "");
        QCOMPARE(failing.started.size(), std::size_t { 1 });
        QCOMPARE(failing.opened.size(), std::size_t { 1 });
        QCOMPARE(failing.opened.front(), program);
    }
    {
        ShellRecorder shell;
        Tmysystem::odpal(QByteArray());
        QVERIFY(shell.opened.empty() && shell.started.empty());
    }
}

// The home is built and checked first, and the run stops with 1 when it is unusable; it is
// declared before test, so it outlives it.
int main(int argc, char** argv)
{
    const TestHome home;
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    TestSystem test(home);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_system.moc"
