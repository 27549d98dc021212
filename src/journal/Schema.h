#pragma once

#include "platform/db/FIBTransaction.h"

// The journal's tables as numbered steps, each applied in a transaction of its own and
// recorded in the version table JOURNAL_SCHEMA, so a newer program brings an older journal
// up to date and an older program refuses a newer journal without writing to it.
namespace journal::schema {

// The last step this program knows.
int latestVersion();

// The version of the journal the transaction's database holds: 0 for a database without
// the version table. Raises journal::Error for a database that holds tables of something
// else.
int version(platform::TpFIBTransaction& transaction);

// Applies the missing steps up to `target` (several processes may do so at once). Raises
// journal::Error, having changed nothing, for a journal newer than this program or a
// database of something else; a failed step leaves the journal at the step before.
void upgrade(platform::TpFIBTransaction& transaction, int target = latestVersion());

} // namespace journal::schema
