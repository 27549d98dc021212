/*
 * Builds a throwaway environment for the journal tests and produces random runs for them. The
 * constructor points the XDG data, config and cache folders into one temporary folder and clears
 * the engine variables, so every test and child process starts from the program's own setup.
 * `serverConnection` reads the server, port and password from the environment. `fresh` uses that
 * to place a new database, and creates it only on a server. `RandomRuns` draws every field from
 * one seeded `mt19937`, so the same seed always gives the same sequence of runs.
 */
#include "JournalFixture.h"

#include "platform/db/FIBDatabase.h"

#include <QDir>
#include <QProcess>

JournalFixture::JournalFixture()
{
    // When the temporary folder cannot be made, only `problem_` is set and the XDG variables are
    // left as they were; `initTestCase` fails on the problem before any test touches the user's
    // real folders.
    if (!dir_.isValid()) {
        problem_ = QStringLiteral("no temporary folder");
        return;
    }
    // Other users (the unprivileged child of a permission test) may pass through.
    QFile::setPermissions(dir_.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
        // Each variable gets a subfolder named after it in lower case, for example `XDG_DATA_HOME`
        // becomes `<temp>/xdg_data_home`, which the settings test later expects the default
        // journal path to start with.
        const QString folder = dir_.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    // The program's own engine set-up, not the caller's.
    qunsetenv("FIREBIRD");
    qunsetenv("FIREBIRD_LOCK");
}

journal::Connection JournalFixture::serverConnection()
{
    journal::Connection c;
    const QString server = qEnvironmentVariable("OEE_TEST_FB_SERVER");
    if (server.isEmpty())
        return c;
    // The value has the form "host/port", for example "localhost/3050" gives host "localhost" and
    // port 3050; a value without a slash leaves the port text empty, which `toInt` turns into 0.
    const QStringList parts = server.split(u'/');
    c.host = parts.value(0);
    c.port = parts.value(1).toInt();
    c.password = qEnvironmentVariable("OEE_TEST_FB_PASSWORD");
    return c;
}

journal::Connection JournalFixture::fresh(const QString& name) const
{
    journal::Connection c = serverConnection();
    c.database = dir_.filePath(name);
    // An embedded journal is left unmade because the store creates its file on the first save;
    // only a server database has to exist before the store opens it.
    if (!c.embedded()) {
        platform::TpFIBDatabase db;
        db.DBName = c.database;
        db.HostName = c.host;
        db.Port = c.port;
        db.Password = c.password;
        db.CreateDatabase();
    }
    return c;
}

QString JournalFixture::restartServer() const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("OEE_TEST_FB_RESTART"), {});
    // The script gets 60 seconds; a timeout, a crash or a nonzero exit returns its merged output
    // and error text so that the test can show why.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("restarting the server failed: ") + QString::fromUtf8(process.readAll());
    return QString();
}

RandomRuns::RandomRuns(unsigned seed, int lines, int days)
    : engine_(seed)
    , lines_(lines)
    , days_(days)
{
}

int RandomRuns::uniform(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

runs::Run RandomRuns::next()
{
    runs::Run r;
    recalculation::Inputs& in = r.inputs;
    // One draw in four (0 out of 0..3) takes an ordered time of up to 100000 minutes, to cover
    // extremes; otherwise it is a plausible 60 to 1440 minutes.
    in.orderedMinutes = uniform(0, 3) == 0 ? uniform(0, 100000) : uniform(60, 1440);
    in.plannedMinutes = uniform(0, 120);
    in.changeoverMinutes = uniform(0, 90);
    in.unplannedMinutes = uniform(0, 120);
    in.breakdownMinutes = uniform(0, 200);
    in.workingMinutes = uniform(0, 1440);
    in.normativeMinutes = uniform(0, 60);
    in.quantity = uniform(0, 100000);
    // One draw in three allows up to 200000 rejects, which can exceed the quantity; the rest stay
    // at or below 500.
    in.rejects = uniform(0, 2) == 0 ? uniform(0, 200000) : uniform(0, 500);
    in.breakdownCount = uniform(1, 50);
    in.changeoverMode = uniform(0, 3);
    in.omitTimeBase = uniform(0, 1) == 1;
    in.piecesPerCycle = uniform(1, 64);
    // The cycle is drawn in hundredths so that the number and its comma text agree exactly, for
    // example 12345 gives 123.45 seconds and the text "123,45", and 507 gives "5,07" through the
    // zero-padded two digits.
    const int hundredths = uniform(0, 100000);
    in.cycleSeconds = hundredths / 100.0;
    in.cycleText = QStringLiteral("%1,%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar(u'0'));
    r.results = runs::compute(in);

    runs::Description& d = r.description;
    // The day is 0 to days_-1 days after 2026-01-01, so the default of 60 days spans 2026-01-01 to
    // 2026-03-01.
    d.date = QDate(2026, 1, 1).addDays(uniform(0, days_ - 1));
    d.start = QTime(uniform(0, 23), uniform(0, 59));
    d.line = QStringLiteral("Linia %1").arg(uniform(1, lines_));
    d.shift = QStringLiteral("Zmiana %1").arg(uniform(1, 3));
    d.order = QStringLiteral("ZL/%1").arg(uniform(1, 99999));
    // One note in four is left empty, so that empty and non-empty notes both reach the journal.
    d.note = uniform(0, 3) == 0 ? QString() : QStringLiteral("uwaga %1 ąęł").arg(uniform(0, 1000000));
    return r;
}
