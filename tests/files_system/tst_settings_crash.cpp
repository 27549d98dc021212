#include "ChildEnvironment.h"
#include "Probe.h"

#include "util/Tmyfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Writers = 3;
// Every write moves the whole file: its first section holds the entries written.
constexpr qsizetype FileBytes = 1'050'000;
// Each writer is killed at a random moment within this many milliseconds after every
// writer has finished its first write (a write of the file takes some 20 ms here).
constexpr int KillWithinMs = 80;

QString keyOf(int writer)
{
    return QStringLiteral("w%1").arg(writer);
}

QString tagOf(int round, int writer)
{
    return QStringLiteral("r%1w%2").arg(round).arg(writer);
}

// The test's settings file: one entry per writer in the first section, then filler.
class BigSettings {
public:
    BigSettings()
    {
        for (int n = 0; filler_.size() < FileBytes; ++n)
            filler_ += QStringLiteral("\n[Section %1]\nName=Filler line %1 that makes the file large\nValue=%2\n")
                           .arg(n)
                           .arg(n * 7919 % 100000)
                           .toLatin1();
    }

    QByteArray bytes(const std::array<QString, Writers>& values) const
    {
        QByteArray text = "[First]\n";
        for (int w = 0; w < Writers; ++w)
            text += keyOf(w).toLatin1() + '=' + values[w].toLatin1() + '\n';
        return text + filler_;
    }

private:
    QByteArray filler_;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where content first differs from expected, or empty text when it does not.
QString firstDifference(const QByteArray& content, const QByteArray& expected)
{
    if (content == expected)
        return {};
    const auto at = std::mismatch(content.begin(), content.end(), expected.begin(), expected.end());
    return QStringLiteral("%1 bytes (%2 expected), %3 zero bytes, first difference at byte %4")
        .arg(content.size())
        .arg(expected.size())
        .arg(content.count('\0'))
        .arg(at.first - content.begin());
}

// A settings file set up so that a write takes one way: "rename" (a new file renamed over
// it) or in place, for "links" (a second hard link), "folder" (a folder the writer may
// not write), "owner" (root's file that anyone may write, whose owner the writer cannot
// give back) or "root-owner" (a file of a user unknown in the user namespace where the
// writers run as root, so root cannot give it back either). For "folder" and "owner" the
// writers run as "nobody". All but the first two need the superuser to set up.
class CrashFixture {
public:
    // Why this machine cannot set the kind up, or empty text.
    static QString unavailable(const QString& kind)
    {
        if (kind == "rename" || kind == "links")
            return {};
        if (geteuid() != 0)
            return QStringLiteral("setting up another user's file needs the superuser");
        if (kind == "root-owner"
            && QProcess::execute(QStringLiteral("unshare"), { "--user", "--map-root-user", "true" }) != 0)
            return QStringLiteral("the system offers no user namespaces");
        return {};
    }

    // Creates the file with content; check QTest::currentTestFailed() afterwards.
    void setUp(const QString& kind, const QByteArray& content)
    {
        kind_ = kind;
        unprivileged_ = kind == "folder" || kind == "owner";
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath("settings.ini");
        const QByteArray name = QFile::encodeName(file_);
        QFile out(file_);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        // The writers' own state folder, where rollback copies go.
        const QString state = dir_.filePath("state");
        QVERIFY(QDir().mkpath(state));
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("XDG_STATE_HOME", state);
        if (unprivileged_) {
            openToEveryone(QDir::tempPath() + "/..", false);
            openToEveryone(QDir::tempPath(), false);
            openToEveryone(dir_.path(), kind == "owner");
            QCOMPARE(chown(QFile::encodeName(state).constData(), 65534, 65534), 0);
            QCOMPARE(chmod(QFile::encodeName(state).constData(), 0700), 0);
            const uid_t owner = kind == "folder" ? 65534 : 0;
            QCOMPARE(chown(name.constData(), owner, owner), 0);
            QCOMPARE(chmod(name.constData(), kind == "folder" ? 0640 : 0666), 0);
        }
        if (kind == "root-owner") {
            QCOMPARE(chown(name.constData(), 4242, 4242), 0);
            QCOMPARE(chmod(name.constData(), 0666), 0);
        }
        if (kind == "links")
            QCOMPARE(link(name.constData(), QFile::encodeName(dir_.filePath("linked.ini")).constData()), 0);
        rollbackCopies_ = state + "/oee-settings-rollback";
        QCOMPARE(stat(name.constData(), &before_), 0);
    }

    QString file() const { return file_; }
    QString rollbackCopies() const { return rollbackCopies_; }

    // A writer as the writers' user, started through `wrapper` (a program and its
    // arguments) when one is given.
    void setUpWriter(QProcess& process, const QStringList& args, const QStringList& wrapper = {}) const
    {
        if (unprivileged_) {
            setUpUnprivilegedProbe(process, args);
        } else if (kind_ == "root-owner") {
            process.setProgram(QStringLiteral("unshare"));
            process.setArguments(QStringList { "--user", "--map-root-user", QStringLiteral(FILES_PROBE) } + args);
        } else {
            process.setProgram(QStringLiteral(FILES_PROBE));
            process.setArguments(args);
        }
        QProcessEnvironment environment = environment_;
        if (!wrapper.isEmpty()) {
            process.setArguments(wrapper.mid(1) + QStringList { process.program() } + process.arguments());
            process.setProgram(wrapper.first());
            withoutLeakChecker(environment);
        }
        process.setProcessEnvironment(environment);
    }

    // A complete rollback copy; one cut short (".part") is never restored and is replaced
    // by the next write in place.
    bool rollbackCopyLeft() const
    {
        const QStringList names = QDir(rollbackCopies_).entryList(QDir::Files | QDir::Hidden);
        return std::any_of(names.begin(), names.end(), [](const QString& n) { return !n.endsWith(".part"); });
    }

    // What a writer cut short left beside the file: a rollback copy, whole or not, or a
    // new file not yet renamed.
    bool writeLeftTraces() const
    {
        return !QDir(rollbackCopies_).isEmpty(QDir::Files | QDir::Hidden)
            || QFileInfo::exists(dir_.filePath(".settings.ini.oee-new"));
    }

    // Opens the file as the next reader of the writers' user does, which undoes a
    // rewrite in place cut short.
    void readAsWriter() const
    {
        QProcess reader;
        setUpWriter(reader, { "ini-read", file_, "First", "w0" });
        reader.start();
        QVERIFY(reader.waitForFinished(20000) && reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0);
    }

    ino_t inode() const
    {
        struct stat st { };
        return stat(QFile::encodeName(file_).constData(), &st) == 0 ? st.st_ino : 0;
    }

    // After a write that returned: nothing left beside the file, which kept its owner,
    // group, mode and links, and the inode it had before the write unless it was renamed
    // over.
    void checkCleanAndKept(ino_t inodeBeforeWrite) const
    {
        QVERIFY(!writeLeftTraces());
        struct stat after { };
        QCOMPARE(stat(QFile::encodeName(file_).constData(), &after), 0);
        QCOMPARE(after.st_ino != inodeBeforeWrite, kind_ == "rename");
        QCOMPARE(after.st_uid, before_.st_uid);
        QCOMPARE(after.st_gid, before_.st_gid);
        QCOMPARE(after.st_mode, before_.st_mode);
        QCOMPARE(after.st_nlink, before_.st_nlink);
        if (kind_ == "links")
            QCOMPARE(contentOf(dir_.filePath("linked.ini")), contentOf(file_));
    }

private:
    QTemporaryDir dir_;
    QString kind_;
    bool unprivileged_ = false;
    QString file_;
    QProcessEnvironment environment_;
    QString rollbackCopies_;
    struct stat before_ { };
};

// The writers of one round: each runs "files_probe ini-loop" on its own entry, which
// prints the number of every write that returned, until it is killed with SIGKILL.
class KilledWriters {
public:
    KilledWriters(const CrashFixture& fixture, int round)
    {
        for (int w = 0; w < Writers; ++w) {
            processes_[w] = std::make_unique<QProcess>();
            fixture.setUpWriter(*processes_[w], { "ini-loop", fixture.file(), "First", keyOf(w), tagOf(round, w) });
            processes_[w]->start();
        }
    }

    // Waits until every writer has reported a write, so every kill falls into the loop.
    bool waitUntilAllWrite()
    {
        QElapsedTimer timer;
        timer.start();
        for (int w = 0; w < Writers; ++w) {
            while (!output_[w].contains('\n')) {
                if (timer.elapsed() > 20000 || processes_[w]->state() == QProcess::NotRunning)
                    return false;
                processes_[w]->waitForReadyRead(5);
                output_[w] += processes_[w]->readAllStandardOutput();
            }
        }
        return true;
    }

    void killAtRandomMoments()
    {
        std::array<std::pair<int, int>, Writers> moments;
        for (int w = 0; w < Writers; ++w)
            moments[w] = { QRandomGenerator::global()->bounded(KillWithinMs), w };
        std::sort(moments.begin(), moments.end());
        QElapsedTimer timer;
        timer.start();
        for (const auto& [at, w] : moments) {
            if (const qint64 wait = at - timer.elapsed(); wait > 0)
                QThread::msleep(static_cast<unsigned long>(wait));
            ::kill(static_cast<pid_t>(processes_[w]->processId()), SIGKILL);
        }
        for (int w = 0; w < Writers; ++w) {
            processes_[w]->waitForFinished(20000);
            output_[w] += processes_[w]->readAllStandardOutput();
        }
    }

    // The number of the writer's last write that returned; nothing when it reported
    // anything but consecutive numbers (a write error, for one).
    std::optional<qint64> lastWritten(int writer) const
    {
        const QList<QByteArray> lines = output_[writer].left(output_[writer].lastIndexOf('\n')).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            bool ok = false;
            if (lines[i].toLongLong(&ok) != i || !ok)
                return std::nullopt;
        }
        return lines.size() - 1;
    }

    QByteArray output(int writer) const { return output_[writer]; }

private:
    std::array<std::unique_ptr<QProcess>, Writers> processes_;
    std::array<QByteArray, Writers> output_;
};

} // namespace

class TestSettingsCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWritersLeaveOldOrNewContent_data();
    void killedWritersLeaveOldOrNewContent();
    void writerKilledBeforeEachStep_data();
    void writerKilledBeforeEachStep();
    void writeIsOnTheDiskWhenItReturns_data();
    void writeIsOnTheDiskWhenItReturns();
};

void TestSettingsCrash::killedWritersLeaveOldOrNewContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rounds");
    QTest::newRow("new file renamed over the old one") << "rename" << 100;
    QTest::newRow("in place: several hard links") << "links" << 30;
    QTest::newRow("in place: a folder the writer may not write") << "folder" << 30;
    QTest::newRow("in place: an owner the writer cannot give back") << "owner" << 30;
    QTest::newRow("in place: an owner root cannot give back") << "root-owner" << 30;
}

// Writers killed at random moments leave the file with each entry as last written or
// as written by the write under way, every other byte as it was, and nothing behind.
void TestSettingsCrash::killedWritersLeaveOldOrNewContent()
{
    QFETCH(QString, kind);
    QFETCH(int, rounds);
    if (const QString why = CrashFixture::unavailable(kind); !why.isEmpty())
        QSKIP(qPrintable(why));
    const BigSettings settings;
    CrashFixture fixture;
    fixture.setUp(kind, settings.bytes({ "start", "start", "start" }));
    if (QTest::currentTestFailed())
        return;
    const QString file = fixture.file();

    int cutShort = 0;
    for (int round = 0; round < rounds; ++round) {
        KilledWriters writers(fixture, round);
        QVERIFY2(writers.waitUntilAllWrite(), writers.output(0) + writers.output(1) + writers.output(2));
        writers.killAtRandomMoments();
        if (fixture.writeLeftTraces())
            ++cutShort;
        fixture.readAsWriter();

        std::array<QString, Writers> found;
        for (int w = 0; w < Writers; ++w) {
            found[w] = Tmyfile::IniReadString(file, "First", keyOf(w));
            const std::optional<qint64> last = writers.lastWritten(w);
            QVERIFY2(last, writers.output(w).constData());
            const QString tag = tagOf(round, w);
            QVERIFY2(
                found[w] == tag + '-' + QString::number(*last) || found[w] == tag + '-' + QString::number(*last + 1),
                qPrintable(QStringLiteral("round %1: %2 reads %3, last written %4")
                               .arg(round)
                               .arg(keyOf(w), found[w])
                               .arg(*last)));
        }
        const QString difference = firstDifference(contentOf(file), settings.bytes(found));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(difference)));
    }
    qInfo("%d of %d rounds left a rollback copy or a new file behind", cutShort, rounds);

    const ino_t inode = fixture.inode();
    QProcess last;
    fixture.setUpWriter(last, { "ini-write", file, "First", "w0", "last" });
    last.start();
    QVERIFY(last.waitForFinished(20000) && last.exitStatus() == QProcess::NormalExit && last.exitCode() == 0);
    fixture.checkCleanAndKept(inode);
}

void TestSettingsCrash::writerKilledBeforeEachStep_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::newRow("rename, longer value") << "rename"
                                          << "a longer value";
    QTest::newRow("rename, shorter value") << "rename"
                                           << "s";
    QTest::newRow("links, longer value") << "links"
                                         << "a longer value";
    QTest::newRow("links, shorter value") << "links"
                                          << "s";
    QTest::newRow("folder, longer value") << "folder"
                                          << "a longer value";
    QTest::newRow("owner, shorter value") << "owner"
                                          << "s";
    QTest::newRow("root-owner, longer value") << "root-owner"
                                              << "a longer value";
}

// A writer killed just before each step of its write that changes anything on the disk
// (strace delivers SIGKILL as the system call begins): the next reader of the writer's
// user finds the old or the new content, nothing else, and nothing is left behind.
void TestSettingsCrash::writerKilledBeforeEachStep()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    if (const QString why = CrashFixture::unavailable(kind); !why.isEmpty())
        QSKIP(qPrintable(why));
    const BigSettings settings;
    const QByteArray old = settings.bytes({ "start", "start", "start" });
    const QByteArray written = settings.bytes({ value, "start", "start" });
    CrashFixture fixture;
    fixture.setUp(kind, old);
    if (QTest::currentTestFailed())
        return;
    const QString file = fixture.file();

    int kills = 0;
    for (const char* call :
        { "mkdir", "unlink", "fchown", "fchmod", "pwrite64", "fsync", "linkat", "rename", "fallocate", "ftruncate" }) {
        for (int n = 1;; ++n) {
            {
                // In place, so the file keeps its inode and links for the next run.
                QFile reset(file);
                QVERIFY(reset.open(QIODevice::WriteOnly | QIODevice::Truncate));
                reset.write(old);
            }
            const ino_t inode = fixture.inode();
            QProcess writer;
            fixture.setUpWriter(writer, { "ini-write", file, "First", "w0", value },
                { "strace", "-o", "/dev/null", QStringLiteral("-etrace=%1").arg(call),
                    QStringLiteral("-einject=%1:signal=KILL:when=%2").arg(call).arg(n) });
            writer.start();
            QVERIFY(writer.waitForFinished(20000));
            const QString step = QStringLiteral("killed before %1 #%2").arg(call).arg(n);
            if (writer.exitStatus() == QProcess::NormalExit) {
                QVERIFY2(writer.exitCode() == 0, qPrintable(step + ": " + writer.readAllStandardError()));
                QCOMPARE(contentOf(file), written);
                fixture.checkCleanAndKept(inode);
                break;
            }
            ++kills;
            fixture.readAsWriter();
            const QByteArray content = contentOf(file);
            QVERIFY2(content == old || content == written, qPrintable(step + ": " + firstDifference(content, written)));
            QVERIFY2(!fixture.rollbackCopyLeft(), qPrintable(step));
        }
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d steps", kills);
    QVERIFY(kills > 0);
}

void TestSettingsCrash::writeIsOnTheDiskWhenItReturns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("new file renamed over the old one") << "rename";
    QTest::newRow("in place") << "links";
}

// A power loss cannot be staged, so the order of the writer's system calls is checked
// instead: every byte is flushed to the disk (fsync) before the step that makes it count
// (the rename of a new file or of a rollback copy, the write in place, the removal of the
// copy), and the last flush comes before the write returns.
void TestSettingsCrash::writeIsOnTheDiskWhenItReturns()
{
    QFETCH(QString, kind);
    CrashFixture fixture;
    fixture.setUp(kind, "[First]\nw0=old\n");
    if (QTest::currentTestFailed())
        return;
    const QTemporaryDir traceDir;
    const QString trace = traceDir.filePath("trace");
    QProcess writer;
    fixture.setUpWriter(writer, { "ini-write", fixture.file(), "First", "w0", "new" },
        { "strace", "-y", "-o", trace, "-etrace=pwrite64,fsync,rename,unlink,fallocate,ftruncate" });
    writer.start();
    QVERIFY(writer.waitForFinished(20000) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0);

    const auto path = [](const QString& p) { return QRegularExpression::escape(QFileInfo(p).canonicalFilePath()); };
    const QString file = path(fixture.file());
    const QString folder = path(QFileInfo(fixture.file()).path());
    const QString copies = path(fixture.rollbackCopies());
    const QString newFile = folder + QRegularExpression::escape("/.settings.ini.oee-new");
    const QStringList steps = kind == "rename"
        ? QStringList { "fsync\\(\\d+<" + folder + "/[^>]+>", "rename\\(\"" + newFile + "\", \"" + file + "\"\\)",
              "fsync\\(\\d+<" + folder + ">\\)" }
        : QStringList { "fsync\\(\\d+<" + copies + "/[0-9a-f-]+\\.part>\\)",
              "rename\\(\"" + copies + "/[0-9a-f-]+\\.part\"", "fsync\\(\\d+<" + copies + ">\\)",
              "pwrite64\\(\\d+<" + file + ">", "fsync\\(\\d+<" + file + ">\\)",
              "unlink\\(\"" + copies + "/[0-9a-f-]+\"\\)", "fsync\\(\\d+<" + copies + ">\\)" };
    const QString calls = QString::fromUtf8(contentOf(trace));
    qsizetype at = 0;
    for (const QString& step : steps) {
        const QRegularExpressionMatch match = QRegularExpression(step).match(calls, at);
        QVERIFY2(match.hasMatch(), qPrintable(step + " missing after byte " + QString::number(at) + " of\n" + calls));
        at = match.capturedEnd();
    }
    QCOMPARE(calls.mid(at).trimmed().section(u'\n', 1), QStringLiteral("+++ exited with 0 +++"));
}

std::unique_ptr<QObject> makeSettingsCrashTest()
{
    return std::make_unique<TestSettingsCrash>();
}

#include "tst_settings_crash.moc"
