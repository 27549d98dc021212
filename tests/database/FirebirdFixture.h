#pragma once

#include "platform/db/FIBDatabase.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Firebird databases in a temporary folder. By default the embedded engine opens them in
// this process, with a private configuration and lock folder; when OEE_TEST_FB_SERVER names
// a server ("host/port"), a server opens them over TCP as SYSDBA with the password in
// OEE_TEST_FB_PASSWORD. The embedded engine gets its own copy of the character-set module, so
// that connections in WIN1250 work too.
class FirebirdFixture {
public:
    FirebirdFixture();

    // Empty when the fixture is usable, else why not.
    QString problem() const { return problem_; }
    bool usesServer() const { return !host_.isEmpty(); }

    // A database that is not created yet, with the fixture's connection settings.
    std::unique_ptr<platform::TpFIBDatabase> database(const QString& fileName) const;
    // A new, connected database, whose connection and default character set are `charSet`.
    std::unique_ptr<platform::TpFIBDatabase> createDatabase(
        const QString& fileName, const QString& charSet = QStringLiteral("UTF8")) const;

    // Whether the server can be stopped and started again (OEE_TEST_FB_RESTART names the
    // command that does it), and doing so: empty when it worked, else why not.
    bool canRestartServer() const { return !restartCommand_.isEmpty(); }
    QString restartServer() const;
    // The same with a pause in between (OEE_TEST_FB_STOP and OEE_TEST_FB_START).
    bool canStopServer() const { return !stopCommand_.isEmpty() && !startCommand_.isEmpty(); }
    QString stopServer() const;
    QString startServer() const;

    // Runs `script` with isql-fb on the database (text in UTF-8); its standard output, or a
    // text beginning "isql-fb failed" with its error output.
    QString isql(const platform::TpFIBDatabase& db, const QString& script) const;

private:
    QTemporaryDir dir_;
    QString host_;
    int port_ = 0;
    QString password_;
    QString restartCommand_;
    QString stopCommand_;
    QString startCommand_;
    QString problem_;
};
