#pragma once
// The registry file after a crash of the system. Publications replace it
// without flushing it to disk, for speed, so a power cut can leave it empty
// or cut short. Each flushed write therefore also leaves a whole copy of it
// beside it (registry.reg.flushed), from which a start can restore it.
#include <string>

#include "platform/whole_file.h"
#include "platform/win32_types.h"

namespace win32 {

// Where the copy of the registry file as last flushed to disk lives.
std::string FlushedRegistryCopyPath();

// Flushes the registry file (and its folder) to disk and makes the copy
// match it, when anything was written unflushed since the last flush (a
// count ends, the program exits). A damaged file is never copied. When a
// file could not be flushed or written, failed receives its path and why.
LSTATUS FlushRegistryFile(std::string* failed = nullptr);

// At start: a registry file that cannot be read while its copy can is put
// aside as registry.reg.damaged-<time> (unless it is empty; of those put
// aside only the newest few stay) and the copy put in its place. Says what
// was done, naming the copy's date, for a message; "" when nothing was (the
// file was sound, missing, or had no sound copy: RegistryFileProblem then
// tells). A mend that was due and failed (a full disk) leaves the file as
// it was and puts the message in failure.
std::string RestoreDamagedRegistryFile(std::string* failure = nullptr);

// At start: removes what writes cut short by a crash of the system or a kill
// left in the registry's folder (the unfinished copies of the registry
// file, of its flushed copy and of environment.sh), and the damaged files
// put aside beyond the newest few or empty.
void RemoveRegistryLeftovers();

namespace registry_detail {

// Writes the registry file whole, under its lock; a flushed write leaves
// the copy beside it too. When it fails, failed receives the path and why.
LSTATUS WriteRegistryFile(const std::string& path, const std::string& text, platform::Durability sync,
                          std::string* failed = nullptr);

}  // namespace registry_detail

}  // namespace win32
