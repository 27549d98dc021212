/*
 * The journal session's default backend: opening passes true to Store::open, and testing, loading
 * and saving use the journal's own functions.
 */
#include "journal/Settings.h"
#include "ui/journal/JournalSession.h"

namespace journalui {

JournalBackend defaultBackend()
{
    JournalBackend b;
    b.open = [](const journal::Connection& where) { return journal::Store::open(where, true); };
    b.test = journal::testConnection;
    b.load = journal::loadSettings;
    b.save = journal::saveSettings;
    return b;
}

} // namespace journalui
