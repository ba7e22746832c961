#pragma once
// The registry file on disk: reading it, and changing it under its lock.
#include <functional>

#include "platform/registry_tree.h"
#include "platform/whole_file.h"

namespace win32::registry_detail {

// Reads the registry file and lets read look at it; a missing file is an
// empty registry. No lock is needed: the file is only ever replaced whole.
using RegistryRead = std::function<LSTATUS(RegistryTree& tree)>;
LSTATUS ReadRegistry(const RegistryRead& read);

// Locks the registry (a lock file beside it), reads it, lets change work on
// it and, when change succeeds and sets changed, writes it back whole. A
// change to a read-only registry file is refused with ERROR_ACCESS_DENIED.
// A change that fails must leave the tree as it found it.
using RegistryChange = std::function<LSTATUS(RegistryTree& tree, bool& changed)>;
LSTATUS ChangeRegistry(const RegistryChange& change);

// Holds the registry for this thread (see RegistryTransaction): locks it and
// reads it once; until ReleaseRegistry, ReadRegistry and ChangeRegistry work
// on that reading itself. False when this thread holds it already.
bool HoldRegistry(platform::Durability sync);
// Writes the held registry back when it changed, then lets it go. When the
// write fails, failed receives the file's path and why.
LSTATUS ReleaseRegistry(std::string* failed = nullptr);
// How the thread's files that go with the registry are written now.
platform::Durability HeldRegistrySync();

// The Win32 code for a failed file operation's errno.
LSTATUS ErrorFromErrno(int error);

}  // namespace win32::registry_detail
