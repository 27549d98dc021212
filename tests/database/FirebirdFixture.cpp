/*
 * Prepares where the tests' Firebird databases live and how they are reached, and runs outside
 * programs against them. The constructor picks one of two modes from the environment: a server
 * named by OEE_TEST_FB_SERVER, or the embedded engine, for which it writes a private configuration
 * folder and lock folder inside the temporary directory and points FIREBIRD and FIREBIRD_LOCK at
 * them. A failure during setup is not thrown but kept in problem_, which callers check before
 * anything else. database() and createDatabase() build connection objects from the stored
 * settings, and isql() and the three server methods run external commands and report their
 * failures as text.
 */
#include "FirebirdFixture.h"

#include "platform/db/FirebirdClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The engine looks for its character sets other than UTF8 and NONE (WIN1250 among them) in
// intl/ under its configuration folder, and ignores a symbolic link to the module there: a
// copy of the module and of its configuration is needed.
bool copyCharacterSets(const QString& root, const QString& conf)
{
    // Both the module and its configuration go into this folder; mkpath also succeeds when the
    // folder already exists.
    const QString intl = conf + QStringLiteral("/intl");
    // The steps are joined with &&, so the first one that fails ends the chain and the result is
    // false. The configuration's canonical path is copied, so a symbolic link under root is
    // followed and a real file lands in intl/.
    return QDir().mkpath(intl)
        && QFile::copy(root + QStringLiteral("/intl/libfbintl.so"), intl + QStringLiteral("/libfbintl.so"))
        && QFile::copy(QFileInfo(root + QStringLiteral("/intl/fbintl.conf")).canonicalFilePath(),
            intl + QStringLiteral("/fbintl.conf"));
}

// Runs one of the server commands of scripts/with-firebird-server: empty when it worked, else why not.
QString runServerCommand(const QString& command, const QString& variable)
{
    // An empty command means the environment variable was not set; the text names that variable.
    if (command.isEmpty())
        return QStringLiteral("no command to control the server (%1)").arg(variable);
    QProcess process;
    // Merged channels put the command's error output into readAll(), so a failure message shows
    // whatever the command printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command, {});
    // A timeout after 60 seconds, a crash or a non-zero exit code all count as failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(variable, QString::fromUtf8(process.readAll()));
    return QString();
}

} // namespace

FirebirdFixture::FirebirdFixture()
{
    // Without a temporary folder there is nowhere for databases, so the fixture stops here with
    // every other setting at its default.
    if (!dir_.isValid()) {
        problem_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString server = qEnvironmentVariable("OEE_TEST_FB_SERVER");
    if (!server.isEmpty()) {
        // For example "localhost/3050" gives host_ "localhost" and port_ 3050; "localhost" alone
        // gives port_ 0 and is accepted because it has one part; "localhost/abc" gives port_ 0
        // with two parts and is refused.
        const QStringList parts = server.split(u'/');
        host_ = parts.value(0);
        port_ = parts.value(1).toInt();
        password_ = qEnvironmentVariable("OEE_TEST_FB_PASSWORD");
        restartCommand_ = qEnvironmentVariable("OEE_TEST_FB_RESTART");
        stopCommand_ = qEnvironmentVariable("OEE_TEST_FB_STOP");
        startCommand_ = qEnvironmentVariable("OEE_TEST_FB_START");
        if (host_.isEmpty() || (parts.size() > 1 && port_ <= 0))
            problem_ = QStringLiteral("OEE_TEST_FB_SERVER is not host/port: %1").arg(server);
        // Server mode ends here: none of the embedded engine's configuration is written and the
        // environment is left unchanged.
        return;
    }
    // The embedded engine reads its configuration and places its lock files where these
    // variables say; SuperClassic lets isql-fb open a database this process holds open.
    const QString conf = dir_.filePath(QStringLiteral("fbconf"));
    const QString lock = dir_.filePath(QStringLiteral("fblock"));
    const QString root = platform::firebird::engineRoot();
    QFile config(conf + QStringLiteral("/firebird.conf"));
    // Any failing step, an empty engine root included, leaves one problem text; firebird.msg is
    // linked, while the character sets are copied.
    if (root.isEmpty() || !QDir().mkpath(conf) || !QDir().mkpath(lock)
        || !QFile::link(root + QStringLiteral("/firebird.msg"), conf + QStringLiteral("/firebird.msg"))
        || !copyCharacterSets(root, conf) || !config.open(QIODevice::WriteOnly)
        || config.write("ServerMode = SuperClassic\n") < 0) {
        problem_ = QStringLiteral("cannot prepare the embedded engine's configuration in %1").arg(dir_.path());
        return;
    }
    // Set only after every step above succeeded, so a failed preparation leaves the process
    // environment untouched.
    qputenv("FIREBIRD", QFile::encodeName(conf));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

std::unique_ptr<platform::TpFIBDatabase> FirebirdFixture::database(const QString& fileName) const
{
    // Only the connection settings are filled in; the database is neither created nor opened here.
    auto db = std::make_unique<platform::TpFIBDatabase>();
    db->DBName = dir_.filePath(fileName);
    db->HostName = host_;
    db->Port = port_;
    db->Password = password_;
    return db;
}

std::unique_ptr<platform::TpFIBDatabase> FirebirdFixture::createDatabase(
    const QString& fileName, const QString& charSet) const
{
    std::unique_ptr<platform::TpFIBDatabase> db = database(fileName);
    db->CharSet = charSet;
    // Creating a file that already exists raises EDatabaseError, as creatingAndOpeningFail checks;
    // errors from either call reach the caller.
    db->CreateDatabase();
    db->Open();
    return db;
}

QString FirebirdFixture::isql(const platform::TpFIBDatabase& db, const QString& script) const
{
    // isql-fb runs quietly (-q), stops at the first error (-b) and talks UTF8 to the engine,
    // matching the UTF-8 the script is written in.
    QStringList args { QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
        QStringLiteral("-user"), db.UserName };
    // The embedded engine needs no password, so the option is given only when one is set.
    if (!db.Password.isEmpty())
        args << QStringLiteral("-password") << db.Password;
    args << platform::firebird::connectionString(db.HostName, db.Port, db.DBName);
    QProcess process;
    process.start(QStringLiteral("isql-fb"), args);
    if (!process.waitForStarted(10000))
        return QStringLiteral("isql-fb failed to start: ") + process.errorString();
    process.write(script.toUtf8());
    process.closeWriteChannel();
    // On a timeout or a non-zero exit the error output is returned instead of the standard output,
    // behind the "isql-fb failed" prefix that callers can test for.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("isql-fb failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString FirebirdFixture::restartServer() const
{
    return runServerCommand(restartCommand_, QStringLiteral("OEE_TEST_FB_RESTART"));
}

QString FirebirdFixture::stopServer() const
{
    return runServerCommand(stopCommand_, QStringLiteral("OEE_TEST_FB_STOP"));
}

QString FirebirdFixture::startServer() const
{
    return runServerCommand(startCommand_, QStringLiteral("OEE_TEST_FB_START"));
}
