#include "platform/db/FIBDatabase.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/SqlIdentifier.h"

#include <QSqlError>

namespace platform {

namespace {

QString nextConnectionName()
{
    static quint64 counter = 0;
    return QStringLiteral("oee_fib_%1").arg(++counter);
}

// How long making a lost connection again waits for a server that does not answer.
constexpr int reconnectTimeoutSeconds = 5;

QString errorMessage(const QSqlDatabase& db)
{
    const QSqlError error = db.lastError();
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

TpFIBDatabase::TpFIBDatabase(QObject* parent)
    : QObject(parent)
    , connectionName_(nextConnectionName())
{
}

TpFIBDatabase::~TpFIBDatabase()
{
    Close();
}

void TpFIBDatabase::Open()
{
    if (opened_)
        return;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw EDatabaseError(QStringLiteral("Brak sterownika Firebird (QIBASE) dla Qt SQL"));
    if (!isSqlIdentifier(CharSet))
        throw EDatabaseError(QStringLiteral("Nieprawidłowa nazwa zestawu znaków: %1").arg(CharSet));
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
        db.setDatabaseName(DBName);
        db.setHostName(HostName);
        db.setPort(Port > 0 ? Port : -1);
        db.setUserName(UserName);
        db.setPassword(Password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=%1").arg(CharSet));
        opened_ = db.open();
        if (opened_)
            return;
        message = errorMessage(db);
    }
    QSqlDatabase::removeDatabase(connectionName_);
    throw EDatabaseError(message);
}

void TpFIBDatabase::Close()
{
    if (!opened_)
        return;
    Q_EMIT closing();
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
    opened_ = false;
}

bool TpFIBDatabase::Connected() const
{
    return opened_ && firebird::attachmentAlive(QSqlDatabase::database(connectionName_, false));
}

void TpFIBDatabase::RestoreLostConnection()
{
    if (!opened_)
        throw EDatabaseError(QStringLiteral("Baza danych nie jest połączona"));
    if (Connected())
        return;
    // The settings stay registered under the connection's name, so that transactions can
    // clone them while the attachment is gone; only the attachment is made again.
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
    // A server that does not answer at all must not hold up every operation for the client
    // library's own connection timeout.
    if (!HostName.isEmpty())
        firebird::probeAttachment(
            firebird::connectionString(HostName, Port, DBName), UserName, Password, CharSet, reconnectTimeoutSeconds);
    if (!db.open())
        throw EDatabaseError(errorMessage(db));
}

void TpFIBDatabase::CreateDatabase(int pageSize)
{
    firebird::createDatabase(firebird::connectionString(HostName, Port, DBName), UserName, Password, CharSet, pageSize);
}

} // namespace platform
