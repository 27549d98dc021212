#pragma once

#include <QSqlDatabase>
#include <QString>

// Direct calls into the Firebird client library, for what Qt SQL cannot do.
namespace platform::firebird {

// "host/port:path", "host:path" or the bare path for the embedded engine.
QString connectionString(const QString& host, int port, const QString& path);

// Creates a database file with the given owner, default character set and page size.
// Raises EDatabaseError with the engine's message when the file cannot be created (it
// exists already, the folder is missing, the server refuses the login).
void createDatabase(
    const QString& connection, const QString& user, const QString& password, const QString& charSet, int pageSize);

// Attaches to a database on a server and detaches again, giving up when the server has not
// answered within `timeoutSeconds` (where attaching through Qt SQL would wait for the client
// library's own connection timeout, three minutes by default). Raises EDatabaseError with
// the engine's message when the server refuses, is not there or does not answer in time.
void probeAttachment(const QString& connection, const QString& user, const QString& password, const QString& charSet,
    int timeoutSeconds);

// Whether the engine still answers on the attachment of `db`: false once the connection is
// lost (the server stopped or restarted), although Qt still reports it open.
bool attachmentAlive(const QSqlDatabase& db);

// The folder of the system's Firebird 3 engine files (messages, character sets); empty
// when none is installed.
QString engineRoot();

} // namespace platform::firebird
