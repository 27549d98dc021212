#pragma once

#include <QString>
#include <ibase.h>

// The Firebird client library's functions the program calls itself, for what Qt SQL cannot
// do or does slowly. The library is loaded at run time, as Qt's Firebird driver loads it
// too, so that the program needs no link-time dependency on it; it stays loaded.
namespace platform::firebird {

struct ClientApi {
    decltype(&isc_dsql_execute_immediate) executeImmediate = nullptr;
    decltype(&isc_detach_database) detachDatabase = nullptr;
    decltype(&fb_interpret) interpret = nullptr;
    decltype(&isc_database_info) databaseInfo = nullptr;
    decltype(&isc_attach_database) attachDatabase = nullptr;
    decltype(&isc_start_transaction) startTransaction = nullptr;
    decltype(&isc_commit_transaction) commitTransaction = nullptr;
    decltype(&isc_rollback_transaction) rollbackTransaction = nullptr;
    decltype(&isc_dsql_allocate_statement) allocateStatement = nullptr;
    decltype(&isc_dsql_prepare) prepare = nullptr;
    decltype(&isc_dsql_describe_bind) describeBind = nullptr;
    decltype(&isc_dsql_execute) execute = nullptr;
    decltype(&isc_dsql_free_statement) freeStatement = nullptr;
    decltype(&isc_create_blob2) createBlob = nullptr;
    decltype(&isc_put_segment) putSegment = nullptr;
    decltype(&isc_close_blob) closeBlob = nullptr;
    decltype(&isc_dsql_describe) describe = nullptr;
    decltype(&isc_dsql_fetch) fetch = nullptr;
    decltype(&isc_open_blob2) openBlob = nullptr;
    decltype(&isc_get_segment) getSegment = nullptr;
    decltype(&isc_blob_info) blobInfo = nullptr;

    bool loaded() const { return executeImmediate && detachDatabase && interpret && attachDatabase; }
    bool statementsLoaded() const
    {
        return loaded() && startTransaction && commitTransaction && rollbackTransaction && allocateStatement && prepare
            && describeBind && execute && freeStatement && createBlob && putSegment && closeBlob && describe && fetch
            && openBlob && getSegment && blobInfo;
    }
};

const ClientApi& clientApi();
// The same, raising EDatabaseError when the library or (with `statements`) the functions
// of statements and blobs could not be loaded.
const ClientApi& loadedClientApi(bool statements = false);

// The engine's message lines joined as Qt's driver joins them.
QString statusMessage(const ClientApi& api, const ISC_STATUS* status);

// Whether `status` holds an error.
inline bool failed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}

} // namespace platform::firebird
