#pragma once

#include "journal/Store.h"

#include <QStringList>

// Where the journal is kept, in the user's config folder: a settings file written through
// the project's settings-file helper, and a kept password in a file of its own that only
// the user can read.
namespace journal {

struct Settings {
    Connection connection; // password: the kept one, or empty
    bool passwordKept = false;

    bool operator==(const Settings&) const = default;
};

// The embedded journal's file: <data folder>/oee/dziennik.fdb ($XDG_DATA_HOME).
QString defaultDatabasePath();
// <config folder>/oee/dziennik.ini and dziennik-haslo.ini ($XDG_CONFIG_HOME).
QString settingsPath();
QString passwordPath();

// The stored settings; the embedded default journal when there are none.
Settings loadSettings();
// Writes the settings; the password only when it is to be kept, and a kept password is
// removed when it is not. Raises journal::Error when a file cannot be written.
void saveSettings(const Settings& settings);

// The import's mapping of a file layout: for each name of the file's header, in order, the
// runs' column it fills ("" for none). Empty when none was kept for this header.
QStringList loadImportMapping(const QStringList& header);
// Keeps the mapping for files with this header. Raises journal::Error when it cannot.
void saveImportMapping(const QStringList& header, const QStringList& mapping);

// Tries the connection: the journal opens (or, embedded and not created yet, its folder can
// take it). Raises journal::Error with the reason when it cannot.
void testConnection(const Connection& where);

} // namespace journal
