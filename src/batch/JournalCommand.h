#pragma once

// The journal's exchange from the command line, without a window: `oee --journal-export
// FILE` and `oee --journal-import FILE`, on the journal the window uses. They run before any
// GUI object exists, on Qt Core alone.
namespace journalcli {

// Whether the command line asks for the journal's export or import.
bool requested(int argc, char** argv);

// Runs the export or import; the program's exit status: 0 when it was done, 1 when it was
// not (the journal then unchanged), 2 for a command line it does not understand.
int main(int argc, char** argv);

} // namespace journalcli
