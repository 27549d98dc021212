/*
 * Runs one Qt SQL transaction on an attachment of its own, a clone of the database's registered
 * connection kept under connectionName_ until detach removes it. StartTransaction reuses that
 * attachment, or attaches anew after the database restores a lost connection. end emits ending
 * before committing or rolling back, so queries and data sets bound through rebindTransaction drop
 * their results first. The database's closing signal rolls back and detaches, as the destructor
 * does.
 */
#include "platform/db/FIBTransaction.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FIBDatabase.h"
#include "platform/db/FirebirdClient.h"

#include <QSqlError>

namespace platform {

namespace {

QString messageOf(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

TpFIBTransaction::TpFIBTransaction(TpFIBDatabase* database, QObject* parent)
    : QObject(parent)
{
    SetDefaultDatabase(database);
}

TpFIBTransaction::~TpFIBTransaction()
{
    try {
        if (active_)
            Rollback();
    } catch (const EDatabaseError&) {
        // The engine ends the transaction with the attachment anyway.
    }
    detach();
}

void TpFIBTransaction::SetDefaultDatabase(TpFIBDatabase* database)
{
    if (database == database_)
        return;
    if (active_)
        throw EDatabaseError(QStringLiteral("Nie można zmienić bazy danych transakcji w toku"));
    if (database_)
        disconnect(database_, nullptr, this, nullptr);
    // An attachment cloned from the previous database's settings cannot serve the new one, so it
    // is removed.
    detach();
    database_ = database;
    if (database_) {
        connect(database_, &TpFIBDatabase::closing, this, [this] {
            try {
                if (active_)
                    Rollback();
            } catch (const EDatabaseError&) {
            }
            detach();
        });
    }
}

void TpFIBTransaction::SetActive(bool active)
{
    if (active && !active_)
        StartTransaction();
    else if (!active && active_)
        Rollback();
}

void TpFIBTransaction::StartTransaction()
{
    if (active_)
        throw EDatabaseError(QStringLiteral("Transakcja jest już w toku"));
    if (!database_ || !database_->Opened())
        throw EDatabaseError(QStringLiteral("Baza danych transakcji nie jest połączona"));
    if (attached()) {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.transaction()) {
            active_ = true;
            return;
        }
        // A connection lost since the last transaction (the server stopped or restarted) is
        // made again below; any other failure stands.
        if (firebird::attachmentAlive(db))
            throw EDatabaseError(messageOf(db.lastError()));
    }
    detach();
    attach();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction())
        throw EDatabaseError(messageOf(db.lastError()));
    active_ = true;
}

bool TpFIBTransaction::attached() const
{
    return !connectionName_.isEmpty() && QSqlDatabase::contains(connectionName_);
}

// A new attachment of the transaction's own, with the database's settings. The database's
// attachment is made again first when it was lost, so that one refused attempt ends the start
// while the server is away.
void TpFIBTransaction::attach()
{
    database_->RestoreLostConnection();
    static quint64 counter = 0;
    // Each attachment gets a new name, such as oee_fib_1_tr3, so no two transactions share one in
    // Qt SQL's registry.
    connectionName_ = database_->connectionName() + QStringLiteral("_tr%1").arg(++counter);
    // The message is copied out and the handle's scope closed before detach, because Qt SQL
    // expects no copies of a connection to be in use when it is removed.
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(database_->connectionName(), connectionName_);
        if (db.open())
            return;
        message = messageOf(db.lastError());
    }
    detach();
    throw EDatabaseError(message);
}

void TpFIBTransaction::Commit()
{
    end(true);
}

void TpFIBTransaction::Rollback()
{
    end(false);
}

void TpFIBTransaction::end(bool commit)
{
    if (!active_)
        throw EDatabaseError(QStringLiteral("Żadna transakcja nie jest w toku"));
    // ending comes first so that bound results close while the transaction is still live. active_
    // is cleared before the commit or rollback, so a failure still leaves no transaction in
    // progress.
    Q_EMIT ending();
    active_ = false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    const bool ok = commit ? db.commit() : db.rollback();
    if (!ok)
        throw EDatabaseError(messageOf(db.lastError()));
}

QSqlDatabase TpFIBTransaction::connection() const
{
    if (!active_)
        throw EDatabaseError(QStringLiteral("Żadna transakcja nie jest w toku"));
    return QSqlDatabase::database(connectionName_, false);
}

void TpFIBTransaction::detach()
{
    if (connectionName_.isEmpty())
        return;
    if (QSqlDatabase::contains(connectionName_)) {
        // The handle is a temporary that is closed before removeDatabase, so no copy outlives the
        // removal.
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    connectionName_.clear();
}

} // namespace platform
