/*
 * Loads the Firebird client library at run time and wraps the client calls made outside Qt SQL,
 * for creating, probing and checking attachments and for locating the engine's files. Entry points
 * are resolved once with dlsym into a shared ClientApi, and loadedClientApi raises EDatabaseError
 * when the ones a caller needs are missing. A failure reported in a status vector becomes
 * EDatabaseError text through statusMessage.
 */
#include "platform/db/FirebirdClient.h"

#include "platform/db/ClientApi.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlIdentifier.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <dlfcn.h>

namespace platform::firebird {

namespace {

// One item of a database parameter block: its tag, the length byte and the bytes.
void appendItem(QByteArray& block, char tag, const QByteArray& value)
{
    // The length travels in one byte, so a value over 255 bytes is refused rather than truncated.
    if (value.size() > 255)
        throw EDatabaseError(QStringLiteral("Parametr połączenia jest za długi (ponad 255 bajtów)"));
    block += tag;
    block += static_cast<char>(value.size());
    block += value;
}

QString quoted(const QString& text)
{
    QString out = text;
    // Single quotes are doubled to form a SQL string literal, so it's becomes 'it''s'.
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

template <class Fn> void resolve(void* library, const char* name, Fn& fn)
{
    // A name the library lacks leaves its pointer null.
    fn = reinterpret_cast<Fn>(dlsym(library, name));
}

} // namespace

const ClientApi& clientApi()
{
    // Initialized once, on first use, as a function-local static; the library handle stays open
    // for the rest of the process.
    static const ClientApi api = [] {
        ClientApi loaded;
        void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            library = dlopen("libfbclient.so", RTLD_NOW | RTLD_GLOBAL);
        if (library) {
            resolve(library, "isc_dsql_execute_immediate", loaded.executeImmediate);
            resolve(library, "isc_detach_database", loaded.detachDatabase);
            resolve(library, "fb_interpret", loaded.interpret);
            resolve(library, "isc_database_info", loaded.databaseInfo);
            resolve(library, "isc_attach_database", loaded.attachDatabase);
            resolve(library, "isc_start_transaction", loaded.startTransaction);
            resolve(library, "isc_commit_transaction", loaded.commitTransaction);
            resolve(library, "isc_rollback_transaction", loaded.rollbackTransaction);
            resolve(library, "isc_dsql_allocate_statement", loaded.allocateStatement);
            resolve(library, "isc_dsql_prepare", loaded.prepare);
            resolve(library, "isc_dsql_describe_bind", loaded.describeBind);
            resolve(library, "isc_dsql_execute", loaded.execute);
            resolve(library, "isc_dsql_free_statement", loaded.freeStatement);
            resolve(library, "isc_create_blob2", loaded.createBlob);
            resolve(library, "isc_put_segment", loaded.putSegment);
            resolve(library, "isc_close_blob", loaded.closeBlob);
            resolve(library, "isc_dsql_describe", loaded.describe);
            resolve(library, "isc_dsql_fetch", loaded.fetch);
            resolve(library, "isc_open_blob2", loaded.openBlob);
            resolve(library, "isc_get_segment", loaded.getSegment);
            resolve(library, "isc_blob_info", loaded.blobInfo);
        }
        return loaded;
    }();
    return api;
}

const ClientApi& loadedClientApi(bool statements)
{
    const ClientApi& api = clientApi();
    if (!(statements ? api.statementsLoaded() : api.loaded()))
        throw EDatabaseError(QStringLiteral("Nie można załadować biblioteki klienta Firebird (libfbclient)"));
    return api;
}

QString statusMessage(const ClientApi& api, const ISC_STATUS* status)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    // Each call writes one message and advances cursor through the vector; the messages are joined
    // with " - ".
    while (api.interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QStringLiteral(" - "));
}

QString connectionString(const QString& host, int port, const QString& path)
{
    if (host.isEmpty())
        return path;
    // With host srv, port 3051 and path /db/a.fdb this gives srv/3051:/db/a.fdb. With port 0 it
    // gives srv:/db/a.fdb. Without a host it gives the path alone.
    return port > 0 ? QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(path) : host + u':' + path;
}

void createDatabase(
    const QString& connection, const QString& user, const QString& password, const QString& charSet, int pageSize)
{
    const ClientApi& api = loadedClientApi();
    // The character set goes into the statement unquoted, so it must be a plain identifier; the
    // other texts are quoted.
    if (!isSqlIdentifier(charSet))
        throw EDatabaseError(QStringLiteral("Nieprawidłowa nazwa zestawu znaków: %1").arg(charSet));

    QString statement = QStringLiteral("CREATE DATABASE %1").arg(quoted(connection));
    if (!user.isEmpty())
        statement += QStringLiteral(" USER %1").arg(quoted(user));
    if (!password.isEmpty())
        statement += QStringLiteral(" PASSWORD %1").arg(quoted(password));
    if (pageSize > 0)
        statement += QStringLiteral(" PAGE_SIZE %1").arg(pageSize);
    statement += QStringLiteral(" DEFAULT CHARACTER SET %1").arg(charSet);

    const QByteArray sql = statement.toUtf8();
    ISC_STATUS_ARRAY status {};
    // With both handles zero, execute immediate of CREATE DATABASE creates the file and attaches
    // to it, so the new attachment is detached at once.
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    if (api.executeImmediate(status, &database, &transaction, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        throw EDatabaseError(statusMessage(api, status));
    if (api.detachDatabase(status, &database))
        throw EDatabaseError(statusMessage(api, status));
}

void probeAttachment(
    const QString& connection, const QString& user, const QString& password, const QString& charSet, int timeoutSeconds)
{
    const ClientApi& api = loadedClientApi();
    QByteArray parameters(1, static_cast<char>(isc_dpb_version1));
    appendItem(parameters, isc_dpb_user_name, user.toUtf8());
    appendItem(parameters, isc_dpb_password, password.toUtf8());
    appendItem(parameters, isc_dpb_lc_ctype, charSet.toUtf8());
    // A timeout below one second becomes one, so 5 seconds is sent as the bytes 05 00 00 00.
    const auto seconds = static_cast<quint32>(std::max(timeoutSeconds, 1));
    QByteArray timeout(4, '\0');
    for (int i = 0; i < 4; ++i)
        timeout[i] = static_cast<char>((seconds >> (8 * i)) & 0xFF); // little-endian, as the engine reads it
    appendItem(parameters, isc_dpb_connect_timeout, timeout);

    const QByteArray name = connection.toUtf8();
    ISC_STATUS_ARRAY status {};
    isc_db_handle database = 0;
    if (api.attachDatabase(
            status, 0, name.constData(), &database, static_cast<short>(parameters.size()), parameters.constData()))
        throw EDatabaseError(statusMessage(api, status));
    // The attachment only proves that the server answers, so it is detached at once and a failing
    // detach is ignored.
    api.detachDatabase(status, &database);
}

bool attachmentAlive(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    const ClientApi& api = clientApi();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver's handle is read as an isc_db_handle only when its size matches.
    if (!api.databaseInfo || !handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        return true; // cannot ask: taken as alive, as Qt takes it
    isc_db_handle attachment = *static_cast<const isc_db_handle*>(handle.constData());
    const char items[] = { isc_info_ods_version, isc_info_end };
    char answer[32];
    ISC_STATUS_ARRAY status {};
    // A small info request for the on-disk structure version: any failure in the status vector, as
    // on a lost connection, marks the attachment dead.
    api.databaseInfo(status, &attachment, sizeof items, items, sizeof answer, answer);
    return !failed(status);
}

QString engineRoot()
{
    // Each directory under /usr/lib is tried in listing order. The first one holding
    // firebird/3.0/firebird.msg gives the root; if none does, an empty string is returned.
    const QStringList candidates = QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : candidates) {
        const QString root = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(entry);
        if (QFile::exists(root + QStringLiteral("/firebird.msg")))
            return root;
    }
    return QString();
}

} // namespace platform::firebird
