#pragma once

#include "journal/Store.h"

#include <QString>
#include <QTemporaryDir>
#include <random>

// A journal test's world: the user's data, config and cache folders in a temporary folder,
// and journals there on the embedded engine (set up as the program sets it up), or, when
// OEE_TEST_FB_SERVER names a server ("host/port"), databases there opened by that server as
// SYSDBA with the password in OEE_TEST_FB_PASSWORD.
class JournalFixture {
public:
    JournalFixture();

    QString problem() const { return problem_; }
    bool usesServer() const { return !serverConnection().host.isEmpty(); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A journal that does not exist yet (embedded), or a new empty database (server).
    journal::Connection fresh(const QString& name) const;

    // OEE_TEST_FB_RESTART: stops the server and starts it again; empty when it worked.
    bool canRestartServer() const { return !qEnvironmentVariableIsEmpty("OEE_TEST_FB_RESTART"); }
    QString restartServer() const;

    // The server part of a connection as the environment gives it (empty host: embedded).
    static journal::Connection serverConnection();

private:
    QTemporaryDir dir_;
    QString problem_;
};

// Runs as the window could hold them: every input within its field's range, breakdowns
// counted, results computed as the window shows them; descriptions spread over `lines`
// lines, three shifts and `days` days from 2026-01-01.
class RandomRuns {
public:
    explicit RandomRuns(unsigned seed, int lines = 4, int days = 60);
    runs::Run next();

private:
    int uniform(int low, int high);
    std::mt19937 engine_;
    int lines_;
    int days_;
};
