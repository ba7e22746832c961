#pragma once
// Environment variables for scripts: values published so that scripts and
// programs started afterwards can read them (the counts of the file just
// processed). They live in the registry's Environment keys and are made
// visible to shells by a sourceable file beside the registry file. The
// program's own environment is not changed.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry_transaction.h"

class CRegistryKey;

// set: add or set (1) or remove (0) the value; system: machine-wide (1) or
// the user's (0); prepend: a value added to a list goes in front (1) or at
// the end (0). Returns 0 when done, 5 when access was denied, else 1.
int SetScriptEnvironmentVariable(const std::string& name, const std::string& value, bool set, bool system,
                                 bool prepend);

// False here: the version test answers like Windows NT.
bool IsWindows9x();

int SetRegistryEnvironmentVariable(const std::string& name, const std::string& value, bool set, bool system,
                                   bool prepend);

bool WriteEnvironmentValue(CRegistryKey& key, bool system, bool expandable, const std::string& name,
                           const std::string& text);
bool DeleteEnvironmentValue(CRegistryKey& key, bool system, const std::string& name);

// While one of these lives, changes are published once, when the last one
// ends, instead of after every variable, and the registry file is read and
// written once for all of them. The values are written again and again
// while a count runs, so they are not flushed to disk here (the rename
// still keeps the files whole; FlushScriptEnvironment flushes them).
class ScriptEnvironmentBatch {
public:
    ScriptEnvironmentBatch();
    ~ScriptEnvironmentBatch();
    ScriptEnvironmentBatch(const ScriptEnvironmentBatch&) = delete;
    ScriptEnvironmentBatch& operator=(const ScriptEnvironmentBatch&) = delete;

private:
    // Ends after the publication, so that both files are written under one lock.
    win32::RegistryTransaction m_transaction{platform::Durability::Unsynced};
};

// Publishes the environment now, or when the open batch ends.
void PublishScriptEnvironment();

// The values of each counted file, names and texts, set machine-wide. A
// count of small files publishes hundreds a second and only the last file's
// values must be there when it ends: the latest are written about every
// 100 ms (never more than 100 ms after they were published, while the
// count goes on), and whatever still waits is written before any program is started
// (a script, a validation reader: it could read them), at the end of the
// count and at exit.
using ScriptValues = std::vector<std::pair<std::string, std::string>>;
void PublishCountValues(const ScriptValues& values);
// Writes the waiting values when 100 ms have passed since the last write,
// or will have by the caller's next check: a caller that checks again and
// again while it waits never leaves them longer than 100 ms behind.
void WriteCountValuesIfDue(std::chrono::milliseconds nextCheckIn = std::chrono::milliseconds(0));
// Writes the waiting values now.
void WritePendingCountValues();

// Writes the waiting values, then flushes what the batches published (the
// registry file and the environment file) to disk, so that a crash of the
// system cannot take it: once when a count ends and at exit. A file that
// could not be flushed (or the registry's flushed copy, written) is told on
// standard error; the values are there all the same.
void FlushScriptEnvironment();

// A failure to set a value is told once a count (the values are written
// again for every file); this lets the next count tell it again.
void ForgetToldEnvironmentErrors();
