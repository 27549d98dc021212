/*
 * Tests the INI settings functions of Tmyfile and IniFile against files in a fresh temporary
 * folder for each test run. Data-driven cases write raw bytes with writeAll, call a read or write
 * function, then compare the file's exact bytes through readAll. That checks each write both for
 * the value it stores and for leaving every other byte, line ending, byte order mark and encoding
 * as it was. Refused writes are expected to throw platform::EIniFileException with an "Unable to
 * write to" message and leave the file untouched. Some cases run the probe program as separate
 * processes, as an unprivileged user, or only as the superuser, to cover permissions, ownership,
 * links and concurrent writers.
 */
#include "Probe.h"
#include "TestHome.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "util/IniFile.h"
#include "util/Tmyfile.h"

#include <SimpleIni.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QProcess>
#include <QStringEncoder>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file can't be opened, so a missing path, a folder and an empty
// file all compare equal to QByteArray().
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening a QFile with WriteOnly truncates it, so each call replaces the whole content with bytes.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Holds the cases readsWithDefaults probes: blanks around a key and a value, a hexadecimal number,
// a value just past INT32_MAX, a line without '=', a commented-out entry, and a second section
// differing from Main only in case. Its Count=99 is never expected by any row, so the first
// matching section wins.
const QByteArray sample = "; settings of the report\n"
                          "[Main]\n"
                          "Count = 0x1F\n"
                          "Name=  Raport roczny  \n"
                          "Flag=2\n"
                          "Text=abc\n"
                          "Zero=0\n"
                          "Empty=\n"
                          "Big=2147483648\n"
                          "Neg=-17\n"
                          "not an entry\n"
                          "; Hidden=1\n"
                          "[main]\n"
                          "Count=99\n"
                          "[Other]\n"
                          "Count=5\n";

} // namespace

// Qt Test runs each private slot as a test function, and runs a slot that has a _data partner once
// per row that partner adds.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void readsWithDefaults_data();
    void readsWithDefaults();
    void parseInteger_data();
    void parseInteger();
    void longTextIsCut();

    void writtenValuesReadBackByAnotherReader();
    void writeKeepsTheRestOfTheFile_data();
    void writeKeepsTheRestOfTheFile();
    void windows1250FileStaysInItsCodePage();
    void textThatWouldBreakTheFormatIsRefused_data();
    void textThatWouldBreakTheFormatIsRefused();
    void refusedWrites_data();
    void refusedWrites();
    void folderWithoutWritePermission();

    void concurrentWritersLoseNothing();
    void writeKeepsOwnerModeAndLinks();
    void symbolicLinkStaysALink();
    void otherEntriesKeepTheirBytesAndReading_data();
    void otherEntriesKeepTheirBytesAndReading();
    void windows1250FileNeverTurnsIntoUtf8();
    void blanksAndQuotesReadBackAsWritten_data();
    void blanksAndQuotesReadBackAsWritten();
    void utf16FilesKeepTheirEncoding_data();
    void utf16FilesKeepTheirEncoding();
    void namedPipeNeverBlocks();

private:
    // Replaced in init before every test run, which destroys the previous QTemporaryDir and with
    // it the folder it made.
    std::unique_ptr<QTemporaryDir> dir_;
    // Path of settings.ini inside dir_; init does not create the file, so a test starts with no
    // file unless it writes one.
    QString file_;
};

// Qt Test calls init before each test function runs, so no test sees files left behind by another.
void TestSettings::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    file_ = dir_->filePath("settings.ini");
}

// The integer column assumes the default 7 that readsWithDefaults passes, so 7 there marks a value
// that did not parse as an integer.
void TestSettings::readsWithDefaults_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");
    // Integers are read with the default 7.
    QTest::newRow("hexadecimal, blanks around the key") << "Main"
                                                        << "Count"
                                                        << "0x1F" << 31 << true;
    // Section and key names match without regard to case: "MAIN" and "count" reach Main/Count and
    // read 0x1F as 31.
    QTest::newRow("sections and keys in any case") << "MAIN"
                                                   << "count"
                                                   << "0x1F" << 31 << true;
    QTest::newRow("surrounding blanks of a value dropped") << "Main"
                                                           << "Name"
                                                           << "Raport roczny" << 7 << false;
    // A bool reads true for any nonzero integer, so Flag=2 gives true, not just 1.
    QTest::newRow("2 is true") << "Main"
                               << "Flag"
                               << "2" << 2 << true;
    QTest::newRow("not a number") << "Main"
                                  << "Text"
                                  << "abc" << 7 << false;
    QTest::newRow("zero is false") << "Main"
                                   << "Zero"
                                   << "0" << 0 << false;
    QTest::newRow("empty value") << "Main"
                                 << "Empty"
                                 << "" << 7 << false;
    // 2147483648 is INT32_MAX + 1, so the integer read falls back to 7 and the bool to false.
    QTest::newRow("beyond 32 bits") << "Main"
                                    << "Big"
                                    << "2147483648" << 7 << false;
    QTest::newRow("negative") << "Main"
                              << "Neg"
                              << "-17" << -17 << true;
    // The whole text "not an entry" is used as the key; its line has no '=', so nothing is found.
    QTest::newRow("line without =") << "Main"
                                    << "not an entry"
                                    << "" << 7 << false;
    QTest::newRow("comment is no entry") << "Main"
                                         << "; Hidden"
                                         << "" << 7 << false;
    QTest::newRow("other section") << "Other"
                                   << "Count"
                                   << "5" << 5 << true;
    QTest::newRow("missing section") << "Nowhere"
                                     << "Count"
                                     << "" << 7 << false;
    QTest::newRow("missing key") << "Main"
                                 << "Nothing"
                                 << "" << 7 << false;
}

// For each row all three Tmyfile readers are checked on the sample, then the same key is read from
// a path that does not exist.
void TestSettings::readsWithDefaults()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    writeAll(file_, sample);
    QCOMPARE(Tmyfile::IniReadString(file_, section, key), text);
    QCOMPARE(Tmyfile::IniReadInteger(file_, section, key, 7), integer);
    QCOMPARE(Tmyfile::IniReadBool(file_, section, key), boolean);
    // With default true, readBool gives true wherever the integer fell back to 7, and otherwise
    // agrees with IniReadBool: Flag=2 gives true, Zero=0 gives false.
    QCOMPARE(IniFile(file_).readBool(section, key, true), integer == 7 ? true : boolean);

    // Reading a missing file must give the empty string, the given default and false, and must not
    // create the file.
    const QString missing = dir_->filePath("missing.ini");
    QCOMPARE(Tmyfile::IniReadString(missing, section, key), QString());
    QCOMPARE(Tmyfile::IniReadInteger(missing, section, key, 7), 7);
    QCOMPARE(Tmyfile::IniReadBool(missing, section, key), false);
    QVERIFY(!QFileInfo::exists(missing));
}

// Each row pairs a text with the exact result of IniFile::parseInteger; an empty optional means
// the text is refused.
void TestSettings::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<std::int32_t>>("expected");
    QTest::newRow("decimal") << "42" << std::optional<std::int32_t>(42);
    QTest::newRow("plus sign") << "+5" << std::optional<std::int32_t>(5);
    // INT32_MIN itself is accepted; one below it, in the next row, is not.
    QTest::newRow("smallest") << "-2147483648" << std::optional<std::int32_t>(INT32_MIN);
    QTest::newRow("below the range") << "-2147483649" << std::optional<std::int32_t>();
    QTest::newRow("hexadecimal capital X") << "0X1f" << std::optional<std::int32_t>(31);
    // Hexadecimal text is taken as a 32-bit pattern: 0xFFFFFFFF, all 32 bits set, reads as -1,
    // while 0x100000000 needs 33 bits and is refused.
    QTest::newRow("hexadecimal 32-bit pattern") << "0xFFFFFFFF" << std::optional<std::int32_t>(-1);
    QTest::newRow("hexadecimal beyond 32 bits") << "0x100000000" << std::optional<std::int32_t>();
    QTest::newRow("0x alone") << "0x" << std::optional<std::int32_t>();
    // After "0x" only hexadecimal digits are allowed, so a sign, no digit at all, or a G is
    // refused.
    QTest::newRow("hexadecimal with a sign") << "0x-1" << std::optional<std::int32_t>();
    QTest::newRow("hexadecimal with a bad digit") << "0x1G" << std::optional<std::int32_t>();
    QTest::newRow("inner blank") << "1 2" << std::optional<std::int32_t>();
    QTest::newRow("sign alone") << "-" << std::optional<std::int32_t>();
    QTest::newRow("decimal fraction") << "1.5" << std::optional<std::int32_t>();
}

void TestSettings::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(std::optional<std::int32_t>, expected);
    QCOMPARE(IniFile::parseInteger(text), expected);
}

// The value is 2050 characters long; the file receives all of them, but reading returns only the
// first 2047, so the last three are cut.
void TestSettings::longTextIsCut()
{
    const QString value = QString(2047, u'a') + QStringLiteral("bcd");
    Tmyfile::IniWriteString(file_, "S", "Long", value);
    QCOMPARE(Tmyfile::IniReadString(file_, "S", "Long"), QString(2047, u'a'));
    QVERIFY(readAll(file_).contains(value.toUtf8()));
}

// Values written through Tmyfile are read back with SimpleIni in UTF-8 mode, so the file must keep
// a layout another parser understands.
void TestSettings::writtenValuesReadBackByAnotherReader()
{
    Tmyfile::IniWriteString(file_, "Raport", "Tytuł", "Zażółć gęślą jaźń");
    Tmyfile::IniWriteInteger(file_, "Raport", "Min", INT32_MIN);
    Tmyfile::IniWriteInteger(file_, "Liczby", "Max", INT32_MAX);
    Tmyfile::IniWriteBool(file_, "Raport", "Tak", true);
    Tmyfile::IniWriteBool(file_, "Raport", "Nie", false);
    // "raport"/"MIN" match Raport/Min regardless of case, so this write replaces the INT32_MIN
    // written earlier with -5 instead of adding a section or key. That is why only two sections
    // and Min=-5 are expected below.
    Tmyfile::IniWriteString(file_, "raport", "MIN", "-5");
    // Characters with a meaning elsewhere in a line ('=', ';', '#', brackets) must survive inside
    // a value.
    Tmyfile::IniWriteString(file_, "Raport", "Znaki", "a=b ; #c [d]");

    CSimpleIniA other;
    other.SetUnicode(true);
    QCOMPARE(other.LoadFile(QFile::encodeName(file_).constData()), SI_OK);
    // The "(missing)" default keeps an absent key distinct from an empty value.
    const auto get = [&](const char* section, const char* key) {
        return QString::fromUtf8(other.GetValue(section, key, "(missing)"));
    };
    QCOMPARE(get("Raport", "Tytuł"), QStringLiteral("Zażółć gęślą jaźń"));
    QCOMPARE(get("Raport", "Min"), QStringLiteral("-5"));
    QCOMPARE(get("Liczby", "Max"), QStringLiteral("2147483647"));
    QCOMPARE(get("Raport", "Tak"), QStringLiteral("1"));
    QCOMPARE(get("Raport", "Nie"), QStringLiteral("0"));
    QCOMPARE(get("Raport", "Znaki"), QStringLiteral("a=b ; #c [d]"));
    CSimpleIniA::TNamesDepend sections;
    other.GetAllSections(sections);
    // Only Raport and Liczby may exist; a third section would mean the case-different write made
    // its own.
    QCOMPARE(sections.size(), std::size_t { 2 });

    QCOMPARE(Tmyfile::IniReadInteger(file_, "Liczby", "Max", 0), INT32_MAX);
    QCOMPARE(Tmyfile::IniReadInteger(file_, "Raport", "Min", 0), -5);
    QCOMPARE(Tmyfile::IniReadString(file_, "Raport", "Znaki"), QStringLiteral("a=b ; #c [d]"));
}

// Each row gives the file before the write, the target section and key, and the exact bytes
// expected after writing "new".
void TestSettings::writeKeepsTheRestOfTheFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");
    // In the replace row only the text after the key's leading blanks changes: "  KEY = old ; kept
    // as value" becomes "  KEY=new". The part after ';' therefore counts as value and goes with
    // it.
    const QByteArray head = "; top\n\n[Main]\n  KEY = old ; kept as value\nother=1\n\n; about Next\n[Next]\nx=1\n";
    QTest::newRow("value replaced in place")
        << head << "main"
        << "key" << QByteArray("; top\n\n[Main]\n  KEY=new\nother=1\n\n; about Next\n[Next]\nx=1\n");
    // A new key goes right after the last entry of its section, before the blank line and comment
    // that lead into Next.
    QTest::newRow("new key after the section's last entry")
        << head << "MAIN"
        << "Added"
        << QByteArray(
               "; top\n\n[Main]\n  KEY = old ; kept as value\nother=1\nAdded=new\n\n; about Next\n[Next]\nx=1\n");
    // A new section is appended after one blank line.
    QTest::newRow("new section at the end") << head << "Third"
                                            << "k" << QByteArray(head + "\n[Third]\nk=new\n");
    // Lowercase "a" matches [A] first, so only the first of the two equal sections changes.
    QTest::newRow("first of two equal sections") << QByteArray("[A]\nk=1\n[a]\nk=2\n") << "a"
                                                 << "k" << QByteArray("[A]\nk=new\n[a]\nk=2\n");
    // An empty section takes the new key right after its header line.
    QTest::newRow("key in a section without entries") << QByteArray("[Empty]\n[Next]\n") << "empty"
                                                      << "k" << QByteArray("[Empty]\nk=new\n[Next]\n");
    // The appended blank line and entries use \r\n because the file already does.
    QTest::newRow("windows line endings kept") << QByteArray("[A]\r\nk=1\r\n; c\r\n") << "B"
                                               << "k" << QByteArray("[A]\r\nk=1\r\n; c\r\n\r\n[B]\r\nk=new\r\n");
    // The last line gets its missing line break before the new entry is added.
    QTest::newRow("no line break at the end") << QByteArray("[A]\nk=1") << "A"
                                              << "j" << QByteArray("[A]\nk=1\nj=new\n");
    QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << "A"
                                          << "k" << QByteArray("\xEF\xBB\xBF[A]\nk=new\n");
    // k=loose sits before any section header, so it is not A's key, and A gets its own k.
    QTest::newRow("entries before any section are no entries") << QByteArray("k=loose\n[A]\n") << "A"
                                                               << "k" << QByteArray("k=loose\n[A]\nk=new\n");
    QTest::newRow("new file") << QByteArray() << "A"
                              << "k" << QByteArray("[A]\nk=new\n");
}

void TestSettings::writeKeepsTheRestOfTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    // Skipping writeAll for an empty before leaves no file on disk, so the new-file row tests
    // creation rather than an empty file.
    if (!before.isEmpty())
        writeAll(file_, before);
    Tmyfile::IniWriteString(file_, section, key, "new");
    QCOMPARE(readAll(file_), after);
    QCOMPARE(Tmyfile::IniReadString(file_, section, key), QStringLiteral("new"));
}

// The file is written in the bytes platform::toAnsi gives. The read must decode them and match the
// section despite the changed case, and the appended entry must use the same encoding.
void TestSettings::windows1250FileStaysInItsCodePage()
{
    const QByteArray before = platform::toAnsi(QStringLiteral("; Ustawienia użytkownika\n[Główne]\nNazwa=Łódź\n"));
    writeAll(file_, before);
    QCOMPARE(Tmyfile::IniReadString(file_, QStringLiteral("GŁÓWNE"), "nazwa"), QStringLiteral("Łódź"));

    Tmyfile::IniWriteString(file_, QStringLiteral("Główne"), "Miasto", QStringLiteral("Kraków"));
    QCOMPARE(readAll(file_), before + platform::toAnsi(QStringLiteral("Miasto=Kraków\n")));

    // 日本 is expected to be refused for this file, and the file must keep its bytes from before.
    QVERIFY_THROWS_EXCEPTION(platform::EIniFileException,
        Tmyfile::IniWriteString(file_, QStringLiteral("Główne"), "Pismo", QStringLiteral("日本")));
    QCOMPARE(readAll(file_), before + platform::toAnsi(QStringLiteral("Miasto=Kraków\n")));
}

// Each row holds text that could add a line, a section or a comment, or that leaves the section or
// key empty or holds unencodable UTF-16; all must be refused.
void TestSettings::textThatWouldBreakTheFormatIsRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line feed in a value") << "Main"
                                          << "k"
                                          << "a\n[Evil]\nx=1";
    QTest::newRow("carriage return in a value") << "Main"
                                                << "k"
                                                << "a\rb=2";
    QTest::newRow("line break in a key") << "Main"
                                         << "k\nb"
                                         << "v";
    QTest::newRow("line break in a section") << "Main]\n[Evil"
                                             << "k"
                                             << "v";
    QTest::newRow("bracket in a section") << "a]b"
                                          << "k"
                                          << "v";
    // A section made only of a blank counts as empty.
    QTest::newRow("empty section") << " "
                                   << "k"
                                   << "v";
    QTest::newRow("equals sign in a key") << "Main"
                                          << "a=b"
                                          << "v";
    QTest::newRow("key looking like a section") << "Main"
                                                << "[Evil]"
                                                << "v";
    QTest::newRow("key looking like a comment") << "Main"
                                                << ";k"
                                                << "v";
    QTest::newRow("empty key") << "Main"
                               << ""
                               << "v";
    QTest::newRow("zero character") << "Main"
                                    << "k" << QString(QChar(u'\0'));
    // Unpaired or reversed UTF-16 surrogates have no valid encoded form, so they are refused like
    // line breaks.
    QTest::newRow("lone high surrogate in a value") << "Main"
                                                    << "k" << QStringLiteral("a") + QChar(0xD800) + u'b';
    QTest::newRow("lone low surrogate in a section") << QStringLiteral("B") + QChar(0xDC00) << "k"
                                                     << "v";
    QTest::newRow("surrogates in the wrong order in a key") << "Main" << QString(QChar(0xDC00)) + QChar(0xD800) << "v";
}

// The message must start with "Unable to write to " and the path, and the sample must stay byte
// for byte as written.
void TestSettings::textThatWouldBreakTheFormatIsRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    writeAll(file_, sample);
    try {
        Tmyfile::IniWriteString(file_, section, key, value);
        QFAIL("the write was not refused");
    } catch (const platform::EIniFileException& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Unable to write to ") + file_), qPrintable(e.message()));
    }
    QCOMPARE(readAll(file_), sample);
}

void TestSettings::refusedWrites_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("name of a folder") << "folder";
    QTest::newRow("folder does not exist") << "no-folder";
}

// The three cases are a file with only read permissions, a folder at the path, and a path inside a
// folder that does not exist.
void TestSettings::refusedWrites()
{
    QFETCH(QString, kind);
    QString path = file_;
    if (kind == "read-only") {
        writeAll(path, sample);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        path = dir_->filePath("missing/settings.ini");
    }
    // For the folder and missing-folder cases readAll gives an empty array, which must still be
    // empty afterwards.
    const QByteArray before = readAll(path);

    // String, integer and bool writes are each tried, and each must throw with exactly "Unable to
    // write to " plus the path.
    const auto attempts = {
        std::function<void()>([&] { Tmyfile::IniWriteString(path, "Main", "k", "v"); }),
        std::function<void()>([&] { Tmyfile::IniWriteInteger(path, "Main", "k", 1); }),
        std::function<void()>([&] { Tmyfile::IniWriteBool(path, "Main", "k", true); }),
    };
    for (const auto& attempt : attempts) {
        try {
            attempt();
            QFAIL("the write was not refused");
        } catch (const platform::EIniFileException& e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + path);
        }
    }
    QCOMPARE(readAll(path), before);
    // The folder must still be a folder, and in the other cases the path must not have become one.
    QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
}

// Run unprivileged, the probe must first exit with code 2, print the message and create no file.
// Once the folder is opened, the same command must succeed and the value be readable here.
void TestSettings::folderWithoutWritePermission()
{
    openToEveryone(QDir::tempPath() + "/..", false);
    openToEveryone(QDir::tempPath(), false);
    openToEveryone(dir_->path(), false);
    const QString inFolder = dir_->filePath("new.ini");
    const ProbeResult refused = runProbeUnprivileged({ "ini-write", inFolder, "Main", "k", "v" });
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.output, QStringLiteral("Unable to write to ") + inFolder);
    QVERIFY(!QFileInfo::exists(inFolder));

    openToEveryone(dir_->path(), true);
    const ProbeResult written = runProbeUnprivileged({ "ini-write", inFolder, "Main", "k", "v" });
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(Tmyfile::IniReadString(inFolder, "Main", "k"), QStringLiteral("v"));
}

// Four probe processes each add 200 keys and two threads here each add 100, while an ini-watch
// probe runs alongside. Afterwards every key must hold its own index as value and Keep must be
// unchanged.
void TestSettings::concurrentWritersLoseNothing()
{
    Tmyfile::IniWriteString(file_, "Shared", "Keep", "unchanged");
    constexpr int writers = 4;
    constexpr int entries = 200;
    std::vector<std::unique_ptr<QProcess>> processes;
    const auto start = [&](const QStringList& args) {
        auto process = std::make_unique<QProcess>();
        // FILES_PROBE is a macro giving the path of the probe program.
        process->start(QStringLiteral(FILES_PROBE), args);
        QVERIFY(process->waitForStarted());
        processes.push_back(std::move(process));
    };
    // Started before the writers so it runs while they write; it must finish with exit code 0 like
    // them.
    start({ "ini-watch", file_, "Shared", "Keep", "unchanged", "400" });
    for (int w = 0; w < writers; ++w)
        start({ "ini-fill", file_, "Shared", QStringLiteral("w%1_").arg(w), QString::number(entries) });
    // Two threads of this process write at the same time.
    std::atomic<int> threadFailures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // Each thread catches EIniFileException itself, so a refused write is counted rather than
        // ending the process; both threads share the atomic counter.
        threads.emplace_back([&, t] {
            for (int i = 0; i < entries / 2; ++i) {
                try {
                    Tmyfile::IniWriteInteger(file_, "Shared", QStringLiteral("t%1_%2").arg(t).arg(i), i);
                } catch (const platform::EIniFileException&) {
                    ++threadFailures;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(threadFailures.load(), 0);
    for (const auto& process : processes) {
        // The timeout is 50000 milliseconds; a failing probe's standard output is shown as the
        // failure text.
        QVERIFY(process->waitForFinished(50000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
            process->readAllStandardOutput().constData());
    }

    for (int w = 0; w < writers; ++w) {
        for (int i = 0; i < entries; ++i)
            QCOMPARE(Tmyfile::IniReadInteger(file_, "Shared", QStringLiteral("w%1_%2").arg(w).arg(i), -1), i);
    }
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < entries / 2; ++i)
            QCOMPARE(Tmyfile::IniReadInteger(file_, "Shared", QStringLiteral("t%1_%2").arg(t).arg(i), -1), i);
    }
    QCOMPARE(Tmyfile::IniReadString(file_, "Shared", "Keep"), QStringLiteral("unchanged"));
    // The file must hold one line per entry plus the header and Keep: 2 + 4 × 200 + 200 = 1002
    // line breaks, so no entry was lost or duplicated.
    QCOMPARE(readAll(file_).count('\n'), 2 + writers * entries + entries);
}

// Runs only as the superuser, since it changes a file's owner.
void TestSettings::writeKeepsOwnerModeAndLinks()
{
    if (geteuid() != 0)
        QSKIP("changing a file's owner needs the superuser");
    openToEveryone(QDir::tempPath() + "/..", false);
    openToEveryone(QDir::tempPath(), false);
    openToEveryone(dir_->path(), false);

    // Another user's private file, written by the superuser: it stays that user's.
    writeAll(file_, "[Main]\nk=old\n");
    // The file gets uid and gid 65534, mode 0600 and a second hard link; after the superuser's
    // write, owner, group, mode and link count must be unchanged.
    QCOMPARE(chown(QFile::encodeName(file_).constData(), 65534, 65534), 0);
    QCOMPARE(chmod(QFile::encodeName(file_).constData(), 0600), 0);
    const QString linked = dir_->filePath("linked.ini");
    QCOMPARE(link(QFile::encodeName(file_).constData(), QFile::encodeName(linked).constData()), 0);
    // If the write replaced the file with a new one instead of rewriting it, the link count would
    // drop to 1 and linked.ini would still hold k=old.
    Tmyfile::IniWriteString(file_, "Main", "k", "new");
    struct stat st { };
    QCOMPARE(stat(QFile::encodeName(file_).constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(st.st_nlink, nlink_t(2));
    QCOMPARE(Tmyfile::IniReadString(linked, "Main", "k"), QStringLiteral("new"));
    QCOMPARE(runProbeUnprivileged({ "ini-read", file_, "Main", "k" }).output, QStringLiteral("new"));

    // The user's own file in a folder the user may not write.
    const ProbeResult written = runProbeUnprivileged({ "ini-write", file_, "Main", "k", "by owner" });
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(Tmyfile::IniReadString(linked, "Main", "k"), QStringLiteral("by owner"));
}

// After writing through a relative symbolic link, the path must still be a link and the target
// must hold the new bytes. The folder must hold only real and settings.ini, so nothing else is
// left beside the link.
void TestSettings::symbolicLinkStaysALink()
{
    QVERIFY(QDir().mkpath(dir_->filePath("real")));
    const QString target = dir_->filePath("real/settings.ini");
    writeAll(target, "[Main]\nk=old\n");
    // The link target is relative and is resolved from the link's own folder.
    QVERIFY(QFile::link("real/settings.ini", file_));
    Tmyfile::IniWriteString(file_, "Main", "k", "new");
    QVERIFY(QFileInfo(file_).isSymLink());
    QCOMPARE(readAll(target), QByteArray("[Main]\nk=new\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "real", "settings.ini" }));
}

// Each row is a file whose entry m must read the same and keep its bytes after writes to A, B and
// a new section.
void TestSettings::otherEntriesKeepTheirBytesAndReading_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::newRow("UTF-8") << QByteArray("[A]\nm=\xC5\xBC\xC3\xB3\xC5\x82w\n") << QStringLiteral("gęś");
    QTest::newRow("Windows-1250") << QByteArray("[A]\nm=\xBF\xF3\xB3w\n") << QStringLiteral("gęś");
    // The bytes the code page leaves undefined would not survive a re-encoding.
    QTest::newRow("Windows-1250 with undefined bytes") << QByteArray("[A]\nm=\x81\x98\xBF\n") << QStringLiteral("ż");
    QTest::newRow("UTF-8 mark with a broken sequence")
        << QByteArray("\xEF\xBB\xBF[A]\nm=\xC5\n") << QStringLiteral("ż");
    // A lone \r ends the m line here, and the last line has no line break.
    QTest::newRow("mixed line endings") << QByteArray("[A]\r\nm=1\r[B]\nx=2") << QStringLiteral("v");
}

void TestSettings::otherEntriesKeepTheirBytesAndReading()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    writeAll(file_, before);
    const QString m = Tmyfile::IniReadString(file_, "A", "m");
    // Everything up to the end of m's text keeps its bytes.
    qsizetype mEnd = before.indexOf("m=");
    // Scans from "m=" to the first \r or \n, so lineM covers the file up to the end of m's text,
    // without its line ending.
    while (mEnd < before.size() && before[mEnd] != '\r' && before[mEnd] != '\n')
        ++mEnd;
    const QByteArray lineM = before.left(mEnd);
    // Section B exists only in the mixed-line-endings row; elsewhere it is created, like New.
    for (const char* section : { "A", "B", "New" }) {
        Tmyfile::IniWriteString(file_, section, "k", value);
        QCOMPARE(Tmyfile::IniReadString(file_, section, "k"), value);
        QCOMPARE(Tmyfile::IniReadString(file_, "A", "m"), m);
        // The file must still start with exactly those bytes; on failure its whole content is
        // printed.
        QVERIFY2(readAll(file_).startsWith(lineM), readAll(file_).constData());
    }
}

void TestSettings::windows1250FileNeverTurnsIntoUtf8()
{
    // Without its only invalid UTF-8 byte the file would read as UTF-8 and m would change.
    const QByteArray before("[A]\nk=\xBF\nm=\xC4\x85\n");
    writeAll(file_, before);
    // m's bytes read as two separate characters, which shows the whole file is decoded in the
    // single-byte code page and not as UTF-8.
    QCOMPARE(Tmyfile::IniReadString(file_, "A", "m"), QStringLiteral("Ä…"));
    // Replacing k is expected to be refused, with every byte left in place.
    QVERIFY_THROWS_EXCEPTION(platform::EIniFileException, Tmyfile::IniWriteString(file_, "A", "k", "x"));
    QCOMPARE(readAll(file_), before);

    // A new key may still be added; ż is stored as the single byte \xBF, and m must read the same
    // afterwards.
    Tmyfile::IniWriteString(file_, "A", "n", QStringLiteral("ż"));
    QCOMPARE(readAll(file_), before + "n=\xBF\n");
    QCOMPARE(Tmyfile::IniReadString(file_, "A", "m"), QStringLiteral("Ä…"));

    // What the code page cannot hold, U+0080..U+009F included, is refused, not stored as
    // the byte of another character ("€", "Š").
    for (const QChar c : { QChar(0x80), QChar(0x8A), QChar(0x81), QChar(0x4E2D) }) {
        // After each refused character the file must be exactly as it was once n was added.
        QVERIFY_THROWS_EXCEPTION(platform::EIniFileException, Tmyfile::IniWriteString(file_, "A", "c", QString(c)));
        QCOMPARE(readAll(file_), before + "n=\xBF\n");
    }
}

// Rows pair a value with the exact line it must be stored as.
void TestSettings::blanksAndQuotesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("stored");
    // Leading or trailing blanks or tabs are stored inside quotes, because reading drops the
    // surrounding blanks of a bare value.
    QTest::newRow("blanks at both ends") << "  two blanks  " << QByteArray("k=\"  two blanks  \"");
    QTest::newRow("tab at the end") << "x\t" << QByteArray("k=\"x\t\"");
    QTest::newRow("only blanks") << "   " << QByteArray("k=\"   \"");
    // A value already quoted at both ends gets another pair, so reading strips only the outer one.
    QTest::newRow("quotes at both ends") << "\"q\"" << QByteArray("k=\"\"q\"\"");
    // A single quote cannot form a quoted pair, so it is stored bare.
    QTest::newRow("one quote") << "\"" << QByteArray("k=\"");
    QTest::newRow("inner blanks and quotes stay bare") << "a \"b\" c" << QByteArray("k=a \"b\" c");
}

// Writing the same value a second time must give the same bytes, so quoting is never applied
// twice.
void TestSettings::blanksAndQuotesReadBackAsWritten()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, stored);
    Tmyfile::IniWriteString(file_, "S", "k", value);
    QCOMPARE(readAll(file_), "[S]\n" + stored + "\n");
    QCOMPARE(Tmyfile::IniReadString(file_, "S", "k"), value);
    Tmyfile::IniWriteString(file_, "S", "k", value);
    QCOMPARE(readAll(file_), "[S]\n" + stored + "\n");
}

// The encoding enum is carried as an int column and cast back to QStringConverter::Encoding in the
// test.
void TestSettings::utf16FilesKeepTheirEncoding_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("little-endian") << int(QStringConverter::Utf16LE);
    QTest::newRow("big-endian") << int(QStringConverter::Utf16BE);
}

void TestSettings::utf16FilesKeepTheirEncoding()
{
    QFETCH(int, encoding);
    const auto utf16 = [&](const QString& text) {
        // WriteBom puts a byte order mark first, so the bytes start the way a UTF-16 file of that
        // endianness does.
        QStringEncoder encoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    const QString text = QStringLiteral("; opis\r\n[Główne]\r\nNazwa=Łódź\r\n");
    writeAll(file_, utf16(text));
    QCOMPARE(Tmyfile::IniReadString(file_, QStringLiteral("główne"), "nazwa"), QStringLiteral("Łódź"));

    Tmyfile::IniWriteString(file_, QStringLiteral("Główne"), "Nazwa", QStringLiteral("Kraków"));
    Tmyfile::IniWriteString(file_, QStringLiteral("Główne"), "Znak", QStringLiteral("日本"));
    Tmyfile::IniWriteString(file_, "Nowa", "k", "v");
    // The whole file must equal the UTF-16 encoding of the expected text, so the byte order mark,
    // endianness, \r\n line endings and non-Latin characters all stay.
    QCOMPARE(readAll(file_),
        utf16(QStringLiteral("; opis\r\n[Główne]\r\nNazwa=Kraków\r\nZnak=日本\r\n\r\n[Nowa]\r\nk=v\r\n")));
    QCOMPARE(Tmyfile::IniReadString(file_, QStringLiteral("Główne"), "Znak"), QStringLiteral("日本"));
}

// The path is a named pipe, and opening one for reading normally waits for a writer. The reads
// must return the empty string and the default without waiting, and the write must throw.
void TestSettings::namedPipeNeverBlocks()
{
    QCOMPARE(mkfifo(QFile::encodeName(file_).constData(), 0666), 0);
    QCOMPARE(Tmyfile::IniReadString(file_, "S", "k"), QString());
    QCOMPARE(Tmyfile::IniReadInteger(file_, "S", "k", 7), 7);
    QVERIFY_THROWS_EXCEPTION(platform::EIniFileException, Tmyfile::IniWriteString(file_, "S", "k", "v"));
    // isFile is false for a FIFO, so the write must not have replaced the pipe with a regular
    // file.
    QVERIFY(QFileInfo(file_).isFile() == false);
}

// Declared in tst_files_main.cpp; the caller's unique_ptr owns the returned test object.
std::unique_ptr<QObject> makeSettingsTest()
{
    return std::make_unique<TestSettings>();
}

#include "tst_settings.moc"
