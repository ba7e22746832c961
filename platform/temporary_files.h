#pragma once
// The temporary files of writes in progress (a report, the registry,
// setup.ini beside its `.setup.ini.tallyleaf-XXXXXX` copy), so that a
// termination signal that ends the program removes them instead of leaving
// them behind.
//
// Each module that links this layer (the program, its windows library, a
// COM library) has a copy of it. The program exports its table
// (TallyleafTemporaryFileTable), and every module that finds it enters its
// files there; a module that does not find it (run by a test program)
// keeps a table of its own. Only the program installs the removal: no
// handler then points into a library that may be unloaded.

namespace platform {

// Enters a path; the text must stay as it is until ForgetTemporaryFile. A
// slot number, or -1 when the table is full (the file is then written all
// the same, only not removed on a signal).
int TrackTemporaryFile(const char* path);
void ForgetTemporaryFile(int slot);

// Removes every temporary file in the table now. Safe inside a signal
// handler: it only reads the table and calls unlink.
void RemoveTemporaryFiles();

// From now on SIGTERM, SIGINT and SIGHUP first remove the temporary files
// in the table and then act as they did before (end the workers and the
// program, say). A signal the program ignores (nohup) stays ignored. Only
// the first call does anything. Relative paths are removed against the
// working folder, which the program never changes.
void RemoveTemporaryFilesOnTerminationSignals();

}  // namespace platform
