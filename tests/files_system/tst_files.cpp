/*
 * Tests the Tmyfile helpers on real temporary files: name and path strings, byte counts formatted
 * under a chosen default locale, special folder paths taken from the environment, file and folder
 * sizes, emptying a folder, and stamping a file's date. initTestCase builds one shared tree, plus
 * a second folder outside it that links point into; only folderSize uses that tree, and the other
 * tests make their own temporary folders. fileSizeAsUnprivilegedUser measures through the separate
 * probe program, run as another user when the tests run as root, so the folders on its way must
 * first be opened to that user. makeFilesTest creates the test object behind a QObject pointer.
 */
#include "Probe.h"
#include "TestHome.h"

#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "util/Tmyfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Creates the parent folders, then writes the given number of 'x' bytes. A failed QVERIFY here
// only leaves this helper; the calling test records the failure but keeps running.
void writeFile(const QString& path, qsizetype bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// Returns the names as a set, so folder contents compare regardless of order. Hidden and System
// are included so that dot entries and special files count too.
QSet<QString> entriesOf(const QString& dir)
{
    const QStringList names
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return { names.begin(), names.end() };
}

// previous_ is constructed before the constructor body runs, so it holds the old default locale
// before setDefault replaces it, and the destructor puts that back.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(previous_); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale previous_;
};

// No write bit for anyone, so these files cannot be opened for writing.
constexpr QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void makeValidFileName_data();
    void makeValidFileName();
    void forceBackslash_data();
    void forceBackslash();
    void wymienPlikWSciezce_data();
    void wymienPlikWSciezce();
    void bajtyToStr_data();
    void bajtyToStr();

    void specialFolders_data();
    void specialFolders();
    void eightBitFolders();

    void fileSize();
    void fileSizeAsUnprivilegedUser_data();
    void fileSizeAsUnprivilegedUser();
    void folderSize_data();
    void folderSize();

    void namedPipeNeverBlocks();
    void emptyFolderNameTouchesNothing();
    void emptyingFolderKeepsWhatItMust();
    void emptyingFolderNeverLeavesIt();

    void setFileDate_data();
    void setFileDate();
    void setFileDateRefusals_data();
    void setFileDateRefusals();

private:
    // Created in initTestCase and kept for every test function of the class.
    std::unique_ptr<QTemporaryDir> tree_;
    // Holds the targets of the links in the shared tree, so following a link would show up as
    // extra size.
    std::unique_ptr<QTemporaryDir> outside_;
};

void TestFiles::initTestCase()
{
    tree_ = std::make_unique<QTemporaryDir>();
    outside_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tree_->isValid() && outside_->isValid());
    const QString t = tree_->path();
    // example holds 10 + 20 = 30 bytes at its top level and 35 with sub/c.bin.
    writeFile(t + "/example/a.bin", 10);
    writeFile(t + "/example/b.bin", 20);
    writeFile(t + "/example/sub/c.bin", 5);

    // At full's top level only a.bin and .hidden count, 10 + 3 = 13; with subfolders deeper/d.bin
    // adds 7 for 20, while .cache, .git and the 1000-byte big.bin behind the links stay out.
    writeFile(t + "/full/a.bin", 10);
    writeFile(t + "/full/.hidden", 3);
    writeFile(t + "/full/sub/deeper/d.bin", 7);
    writeFile(t + "/full/.cache/e.bin", 100);
    writeFile(t + "/full/sub/.git/f.bin", 200);
    writeFile(outside_->path() + "/big.bin", 1000);
    QVERIFY(QFile::link(outside_->path(), t + "/full/folder-link"));
    QVERIFY(QFile::link(outside_->path() + "/big.bin", t + "/full/file-link"));
    // Points from inside full back to full, so a walker that followed folder links would never
    // finish.
    QVERIFY(QFile::link(t + "/full", t + "/full/sub/loop"));
}

// Spaces, dashes, brackets and path separators become '_'; an empty name becomes "-"; a leading
// dot gets '_' in front; the result is cut to 255 bytes.
void TestFiles::makeValidFileName_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("blanks, dashes and brackets")
        << QByteArray("Raport 2012-10 (wersja).txt") << QByteArray("Raport_2012_10__wersja_.txt");
    QTest::newRow("empty") << QByteArray() << QByteArray("-");
    QTest::newRow("leading dot") << QByteArray(".profile") << QByteArray("_.profile");
    QTest::newRow("kept characters") << QByteArray("aZ09._~") << QByteArray("aZ09._~");
    // Six letters give six bytes, so each of the four national letters becomes one '_'.
    QTest::newRow("national letters, one byte each")
        << platform::toAnsi(QStringLiteral("Zażółć")) << QByteArray("Za____");
    QTest::newRow("path separators") << QByteArray("C:\\a/b") << QByteArray("C__a_b");
    QTest::newRow("300 letters") << QByteArray(300, 'k') << QByteArray(255, 'k');
    // 256 bytes grow to 257 with the '_' prefix, then the cut to 255 leaves 253 'k': the prefix is
    // added before the cut.
    QTest::newRow("dot on a long name then cut")
        << QByteArray("." + QByteArray(255, 'k')) << QByteArray("_." + QByteArray(253, 'k'));
}

void TestFiles::makeValidFileName()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(Tmyfile::MakeValidFileName(input), expected);
}

// A backslash is appended unless the text already ends in either separator, and an empty path
// stays empty.
void TestFiles::forceBackslash_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("appended") << QByteArray("C:\\Dane") << QByteArray("C:\\Dane\\");
    QTest::newRow("backslash kept") << QByteArray("C:\\Dane\\") << QByteArray("C:\\Dane\\");
    QTest::newRow("slash kept") << QByteArray("C:/Dane/") << QByteArray("C:/Dane/");
    QTest::newRow("unix path gets a backslash") << QByteArray("/home/a") << QByteArray("/home/a\\");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestFiles::forceBackslash()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(Tmyfile::ForceBackslash(input), expected);
}

// Only a backslash or a drive colon ends the folder part; the file name after it is replaced.
void TestFiles::wymienPlikWSciezce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder and file") << "C:\\Dane\\stary.ini"
                                     << "C:\\Dane\\nowy.ini";
    QTest::newRow("file only") << "stary.ini"
                               << "nowy.ini";
    QTest::newRow("drive without folder") << "C:stary.ini"
                                          << "C:nowy.ini";
    QTest::newRow("folder only") << "C:\\Dane\\"
                                 << "C:\\Dane\\nowy.ini";
    // With no backslash or colon, the whole path counts as the file name.
    QTest::newRow("slashes are not separators here") << "/home/a/stary.ini"
                                                     << "nowy.ini";
}

void TestFiles::wymienPlikWSciezce()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Tmyfile::WymienPlikWSciezce(path, "nowy.ini"), expected);
}

void TestFiles::bajtyToStr_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("expected");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    // The Polish separator is taken from FormatSettings rather than written out, so the row
    // follows whatever character that gives.
    const QString pl = platform::FormatSettings::fromLocale(polish).thousandSeparator;
    QTest::newRow("zero") << english << 0 << "0";
    QTest::newRow("below a thousand") << english << 999 << "999";
    QTest::newRow("millions") << english << 1234567 << "1,234,567";
    QTest::newRow("largest") << english << 2147483647 << "2,147,483,647";
    QTest::newRow("negative") << english << -1234 << "-1,234";
    QTest::newRow("polish separator") << polish << 1234567 << "1" + pl + "234" + pl + "567";
}

void TestFiles::bajtyToStr()
{
    QFETCH(QLocale, locale);
    QFETCH(int, x);
    QFETCH(QString, expected);
    // Restores the previous default locale when the test leaves, even when QCOMPARE returns early.
    const LocaleGuard guard(locale);
    QCOMPARE(Tmyfile::BajtyToStr(x), expected);
}

void TestFiles::specialFolders_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    // Read while the rows are built, so expectations follow the environment in force at that
    // point.
    const QString home = qEnvironmentVariable("HOME");
    // Shared application data is the first entry of XDG_DATA_DIRS.
    const QString shared = qEnvironmentVariable("XDG_DATA_DIRS").section(u':', 0, 0);
    QTest::newRow("5 documents") << 5 << home + "/Documents/";
    QTest::newRow("35 shared application data") << 35 << shared + "/";
    QTest::newRow("16 desktop") << 16 << home + "/Desktop/";
    QTest::newRow("11 start menu") << 11 << home + "/.local/share/applications/";
    QTest::newRow("2 programs") << 2 << home + "/.local/share/applications/";
    QTest::newRow("7 startup") << 7 << home + "/.config/autostart/";
    // Identifiers without a mapping, negative ones included, give an empty string.
    QTest::newRow("unknown identifier") << 99 << QString();
    QTest::newRow("negative identifier") << -1 << QString();
}

void TestFiles::specialFolders()
{
    QFETCH(int, id);
    QFETCH(QString, expected);
    QCOMPARE(Tmyfile::GetSpecialFolderPath(id), expected);
}

// The f_ helpers give 8-bit paths; comparing both ways checks that the Polish letter in HOME
// survives toAnsi and back through fromAnsi.
void TestFiles::eightBitFolders()
{
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(home.contains(QStringLiteral("ż")));
    QCOMPARE(Tmyfile::f_MojeDokumenty(), platform::toAnsi(home + "/Documents/"));
    QCOMPARE(platform::fromAnsi(Tmyfile::f_MojeDokumenty()), home + "/Documents/");
    QCOMPARE(
        Tmyfile::f_DaneAplikacji(), platform::toAnsi(qEnvironmentVariable("XDG_DATA_DIRS").section(u':', 0, 0) + "/"));
    QCOMPARE(Tmyfile::f_FolderTemp(), platform::toAnsi(qEnvironmentVariable("TMPDIR") + "/"));
}

void TestFiles::fileSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ten.bin");
    writeFile(path, 10);
    QCOMPARE(Tmyfile::RozmiarPliku(path), 10);
    // Backslash separators are accepted in place of slashes.
    QCOMPARE(Tmyfile::RozmiarPliku(QString(path).replace(u'/', u'\\')), 10);
    // A missing file, a folder and an empty name all give 0 instead of failing.
    QCOMPARE(Tmyfile::RozmiarPliku(dir.filePath("missing.bin")), 0);
    QCOMPARE(Tmyfile::RozmiarPliku(dir.path()), 0);
    QCOMPARE(Tmyfile::RozmiarPliku(QString()), 0);

    // A file the test already holds open is still measured.
    QFile held(path);
    QVERIFY(held.open(QIODevice::ReadWrite));
    QCOMPARE(Tmyfile::RozmiarPliku(path), 10);
    held.close();

    // A file that cannot be opened for writing gives 0, the superuser's writes included.
    QVERIFY(QFile::setPermissions(path, readOnly));
    QCOMPARE(Tmyfile::RozmiarPliku(path), 0);
}

void TestFiles::fileSizeAsUnprivilegedUser_data()
{
    QTest::addColumn<QFile::Permissions>("permissions");
    QTest::addColumn<QString>("expected");
    // WriteOther is needed because the probe's user is neither the owner nor in the group.
    QTest::newRow("writable file is measured") << (readOnly | QFile::WriteOwner | QFile::WriteOther) << "10";
    QTest::newRow("read-only file gives 0") << readOnly << "0";
    QTest::newRow("unreadable file gives 0") << QFile::Permissions() << "0";
}

void TestFiles::fileSizeAsUnprivilegedUser()
{
    QFETCH(QFile::Permissions, permissions);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Every folder from the temporary folder's parent down to dir must be passable for the probe's
    // user, otherwise it could not reach the file and every row would give 0.
    openToEveryone(QDir::tempPath() + "/..", false);
    openToEveryone(QDir::tempPath(), false);
    openToEveryone(dir.path(), false);
    const QString path = dir.filePath("ten.bin");
    writeFile(path, 10);
    QVERIFY(QFile::setPermissions(path, permissions));
    const ProbeResult result = runProbeUnprivileged({ "size", path });
    // A timeout or an abnormal exit leaves the default exit code of -1, so this comparison also
    // catches a probe that hung or crashed.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, expected);
}

void TestFiles::folderSize_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("subdir");
    QTest::addColumn<int>("expected");
    QTest::newRow("files of the folder") << "example" << false << 30;
    QTest::newRow("with subfolders") << "example" << true << 35;
    // A trailing backslash, together with the backslash used to join the path, must still name the
    // same folder.
    QTest::newRow("backslash separators") << "example\\" << true << 35;
    QTest::newRow("hidden file counted, links not followed") << "full" << false << 13;
    QTest::newRow("dot folders never entered, loop link not followed") << "full" << true << 20;
    // A missing folder gives 0.
    QTest::newRow("missing folder") << "missing" << true << 0;
}

void TestFiles::folderSize()
{
    QFETCH(QString, folder);
    QFETCH(bool, subdir);
    QFETCH(int, expected);
    QCOMPARE(Tmyfile::RozmiarKatalogu(tree_->path() + "\\" + folder, subdir), expected);
}

void TestFiles::namedPipeNeverBlocks()
{
    // Opening a pipe that nobody writes to waits forever unless the open never blocks.
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    QCOMPARE(Tmyfile::RozmiarPliku(pipe), 0);
    // Setting a date on a pipe is refused too, without waiting for a writer.
    QVERIFY(!Tmyfile::SetFileDate(pipe, platform::EncodeDate(2012, 10, 27)));
}

void TestFiles::emptyFolderNameTouchesNothing()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("kept.txt"), 6);
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Empty and blank names must mean no folder at all; the current folder is switched to dir so
    // that treating them as the current folder would count or delete kept.txt.
    for (const QString& name : { QString(), QStringLiteral("  ") }) {
        QCOMPARE(Tmyfile::RozmiarKatalogu(name, true), 0);
        Tmyfile::KasujzKatalogu(name);
    }
    // The current folder is restored before checking, so a failure does not leave it inside dir.
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(entriesOf(dir.path()), QSet<QString> { "kept.txt" });
}

void TestFiles::emptyingFolderKeepsWhatItMust()
{
    QTemporaryDir dir;
    const QString d = dir.path();
    writeFile(d + "/one.txt", 1);
    writeFile(d + "/two.txt", 2);
    QDir().mkpath(d + "/empty");
    writeFile(d + "/full/inside.txt", 3);
    writeFile(d + "/full/nested/deep.txt", 4);
    QDir().mkpath(d + "/.dotfolder");
    writeFile(d + "/.dotfile", 5);
    writeFile(d + "/protected.txt", 6);
    QVERIFY(QFile::setPermissions(d + "/protected.txt", readOnly));
    writeFile(d + "/held.txt", 7);
    QFile held(d + "/held.txt");
    QVERIFY(held.open(QIODevice::ReadWrite));

    // Called with backslashes; plain files, the empty subfolder and the open held.txt are removed.
    Tmyfile::KasujzKatalogu(QString(d).replace(u'/', u'\\'));

    // Dot entries, the read-only file and the non-empty subfolder stay, and nothing inside the
    // kept subfolder is touched.
    QCOMPARE(entriesOf(d), (QSet<QString> { "full", ".dotfolder", ".dotfile", "protected.txt" }));
    QCOMPARE(entriesOf(d + "/full"), (QSet<QString> { "inside.txt", "nested" }));
    QCOMPARE(entriesOf(d + "/full/nested"), QSet<QString> { "deep.txt" });
    QVERIFY(QFileInfo::exists(d));
}

void TestFiles::emptyingFolderNeverLeavesIt()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString d = dir.path();
    writeFile(outside.path() + "/target.txt", 8);
    QDir().mkpath(outside.path() + "/emptyTarget");
    QVERIFY(QFile::link(outside.path() + "/target.txt", d + "/file-link"));
    QVERIFY(QFile::link(outside.path(), d + "/folder-link"));
    QVERIFY(QFile::link(outside.path() + "/emptyTarget", d + "/empty-folder-link"));
    QVERIFY(QFile::link(outside.path() + "/gone", d + "/broken-link"));

    // Links are removed as links; their targets, even an empty folder or a missing one, are never
    // entered or deleted.
    Tmyfile::KasujzKatalogu(d + "/");

    QCOMPARE(entriesOf(d), QSet<QString>());
    QCOMPARE(entriesOf(outside.path()), (QSet<QString> { "target.txt", "emptyTarget" }));
    // The target still holds its 8 bytes.
    QCOMPARE(Tmyfile::RozmiarPliku(outside.path() + "/target.txt"), 8);
}

void TestFiles::setFileDate_data()
{
    QTest::addColumn<platform::TDateTime>("when");
    QTest::addColumn<QDateTime>("expected");
    // Adds a date and a time of day into one TDateTime.
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        return platform::EncodeDate(y, mo, d) + platform::EncodeTime(h, mi, s, 0);
    };
    // Times are kept in two-second steps, so 14:05:09 becomes 14:05:08.
    QTest::newRow("odd seconds rounded down")
        << at(2012, 10, 27, 14, 5, 9) << QDateTime(QDate(2012, 10, 27), QTime(14, 5, 8));
    // 0.9 / 86400 is 0.9 seconds as a part of a day; it is dropped, leaving 14:05:08.
    QTest::newRow("even seconds kept, milliseconds dropped")
        << at(2012, 10, 27, 14, 5, 8) + 0.9 / 86400 << QDateTime(QDate(2012, 10, 27), QTime(14, 5, 8));
    // 00:00:01 on the first allowed day rounds down to midnight.
    QTest::newRow("first day of 1980") << at(1980, 1, 1, 0, 0, 1) << QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0));
    QTest::newRow("last moment of 2107") << at(2107, 12, 31, 23, 59, 59)
                                         << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
}

void TestFiles::setFileDate()
{
    QFETCH(platform::TDateTime, when);
    QFETCH(QDateTime, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("stamp.txt");
    writeFile(path, 4);
    // The access time is set first to a distinct value, so the test can see that only the
    // modification time changes; the inner scope closes the file before SetFileDate.
    const QDateTime accessed(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(accessed, QFileDevice::FileAccessTime));
    }

    QVERIFY(Tmyfile::SetFileDate(QString(path).replace(u'/', u'\\'), when));

    const QFileInfo info(path);
    // The expected times are local times, as lastModified returns them.
    QCOMPARE(info.lastModified(), expected);
    QCOMPARE(info.lastRead(), accessed);
    // The size check shows the contents are left untouched.
    QCOMPARE(info.size(), 4);
}

void TestFiles::setFileDateRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<platform::TDateTime>("when");
    const platform::TDateTime fine = platform::EncodeDate(2012, 10, 27);
    // One second before 1980 is already refused.
    QTest::newRow("year 1979") << "file" << platform::EncodeDate(1979, 12, 31) + platform::EncodeTime(23, 59, 59, 0);
    QTest::newRow("year 2108") << "file" << platform::EncodeDate(2108, 1, 1);
    // NaN is not a date and must be refused rather than stamped.
    QTest::newRow("not a number") << "file" << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("missing file") << "missing" << fine;
    // Refused even when the tests run as root, as fileSize also shows for sizes.
    QTest::newRow("read-only file") << "read-only" << fine;
    QTest::newRow("folder") << "folder" << fine;
}

void TestFiles::setFileDateRefusals()
{
    QFETCH(QString, kind);
    QFETCH(platform::TDateTime, when);
    QTemporaryDir dir;
    const QString path = dir.filePath("target");
    if (kind == "folder")
        QDir().mkpath(path);
    else if (kind != "missing")
        writeFile(path, 4);
    if (kind == "read-only")
        QVERIFY(QFile::setPermissions(path, readOnly));
    // For the missing file both reads give an invalid QDateTime, which still compare equal.
    const QDateTime before = QFileInfo(path).lastModified();

    QVERIFY(!Tmyfile::SetFileDate(path, when));

    // A refusal must neither create a missing file nor remove an existing one.
    QCOMPARE(QFileInfo::exists(path), kind != "missing");
    QCOMPARE(QFileInfo(path).lastModified(), before);
}

// Returns the test object as a QObject, so whatever runs it needs no TestFiles declaration.
std::unique_ptr<QObject> makeFilesTest()
{
    return std::make_unique<TestFiles>();
}

#include "tst_files.moc"
