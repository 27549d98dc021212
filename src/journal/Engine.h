#pragma once

#include <QString>

// The embedded Firebird engine of the calculator. Debian's default engine configuration
// lets one process at a time hold a database it opens embedded; the journal is shared by
// every calculator window of the user, so the engine is given a configuration of its own
// (a SuperClassic engine with a lock folder that all these processes share), kept in the
// user's cache folder. Nothing outside the user's folders is touched.
namespace journal::engine {

// Points the Firebird client library at the calculator's engine configuration, creating it
// when missing. Must run before the process first loads the client library (the first
// database connection); later calls do nothing. An engine configuration the environment
// names already (FIREBIRD) is kept. Empty when the engine is ready, else why not.
QString prepare();

// The folder of the configuration that prepare() creates.
QString configurationFolder();

} // namespace journal::engine
