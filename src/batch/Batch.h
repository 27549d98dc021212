#pragma once

// The program's command line without a window: `oee --batch` computes files of runs and
// `oee --help` describes it. Both run before any GUI object exists, on Qt Core alone.
namespace batch {

// Whether the command line asks for the batch mode or the help instead of the window.
bool requested(int argc, char** argv);

// Runs the batch mode or prints the help; the program's exit status: 0 when every run
// computed, 1 when some did not, 2 for a command line it does not understand.
int main(int argc, char** argv);

} // namespace batch
