#include "platform/registry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_identity.h"
#include "platform/registry.h"
#include "platform/registry_file_lock.h"
#include "platform/registry_path.h"
#include "platform/registry_recovery.h"
#include "platform/registry_text.h"
#include "platform/whole_file.h"
#include "platform/win32_errno.h"

namespace win32::registry_detail {

namespace {

// The lock file is opened first and its folder made only when that fails:
// a count publishes many times a second, and the folder is nearly always there.
// A folder that cannot be made fails the write that follows.
std::unique_ptr<RegistryFileLock> LockRegistry(const std::string& path)
{
    auto lock = std::make_unique<RegistryFileLock>(path);
    if (!lock->Held()) {
        std::string folder;
        MakeFolderOf(path, folder);
        lock = std::make_unique<RegistryFileLock>(path);
    }
    return lock;
}

// Why the file may not be written: 0 when it may (or is missing). The
// owner's "chmod a-w" counts even for a process that could write anyway.
int ReadOnlyError(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    if ((info.st_mode & 0222) == 0)
        return EACCES;
    return access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

bool IsReadOnly(const std::string& path)
{
    return ReadOnlyError(path) != 0;
}

// A file that cannot be parsed answers ERROR_BADDB, never an empty
// registry, so that no change is ever written over it.
LSTATUS LoadFrom(const std::string& path, RegistryTree& tree, RegistryTextError* damage = nullptr)
{
    std::string text;
    int error = platform::ReadFileContents(path, text);
    if (error == ENOENT) {
        tree = RegistryTree();
        return ERROR_SUCCESS;
    }
    if (error)
        return ErrorFromErrno(error);
    return ParseRegistryText(text, tree, damage) ? ERROR_SUCCESS : ERROR_BADDB;
}

struct HeldRegistry;
HeldRegistry* ThisThreadsHold();
LSTATUS ReadHeld(HeldRegistry& held, const RegistryRead& read);
LSTATUS ChangeHeld(HeldRegistry& held, const RegistryChange& change);

}  // namespace

LSTATUS ErrorFromErrno(int error)
{
    return Win32ErrorFromErrno(error, ERROR_REGISTRY_IO_FAILED);
}

LSTATUS ReadRegistry(const RegistryRead& read)
{
    if (HeldRegistry* held = ThisThreadsHold())
        return ReadHeld(*held, read);
    RegistryTree tree;
    LSTATUS status = LoadFrom(RegistryFilePath(), tree);
    return status == ERROR_SUCCESS ? read(tree) : status;
}

}  // namespace win32::registry_detail

namespace win32 {

std::string RegistryFileProblem()
{
    const std::string path = RegistryFilePath();
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "The registry file " + path + " is a folder, not a file. It is left as it is; move it away.";
    registry_detail::RegistryTree tree;
    registry_detail::RegistryTextError damage;
    if (registry_detail::LoadFrom(path, tree, &damage) != ERROR_BADDB)
        return std::string();
    return "The registry file " + path + " cannot be read (line " + std::to_string(damage.line) + ": " + damage.what +
           "). It is left as it is; mend or remove it.";
}

std::string RegistryFileWriteProblem()
{
    const std::string path = RegistryFilePath();
    int error = registry_detail::ReadOnlyError(path);
    // A new version is made beside it, in its folder.
    if (!error) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            error = errno;
    }
    return error ? path + ": " + std::strerror(error) : std::string();
}

}  // namespace win32

namespace win32::registry_detail {

LSTATUS ChangeRegistry(const RegistryChange& change)
{
    if (HeldRegistry* held = ThisThreadsHold())
        return ChangeHeld(*held, change);
    const std::string path = RegistryFilePath();
    const auto lock = LockRegistry(path);
    RegistryTree tree;
    LSTATUS status = LoadFrom(path, tree);
    if (status != ERROR_SUCCESS)
        return status;
    bool changed = false;
    status = change(tree, changed);
    if (status != ERROR_SUCCESS || !changed)
        return status;
    if (IsReadOnly(path))
        return ERROR_ACCESS_DENIED;
    return WriteRegistryFile(path, FormatRegistryText(tree), platform::Durability::Synced);
}

// --- the registry held for a run of calls ---

namespace {

struct HeldRegistry {
    explicit HeldRegistry(platform::Durability fileSync) : path(RegistryFilePath()), sync(fileSync) {}

    std::string path;
    platform::Durability sync;
    std::unique_ptr<RegistryFileLock> lock;
    RegistryTree tree;
    LSTATUS status = ERROR_SUCCESS;  // of the reading; every call answers it
    bool readOnly = false;
    bool readOnlyKnown = false;  // asked at the first change
    bool changed = false;
    bool identified = false;  // the file read is `identity`
    platform::FileIdentity identity;
};

thread_local std::unique_ptr<HeldRegistry> t_held;

HeldRegistry* ThisThreadsHold()
{
    return t_held.get();
}

// The reading a transaction ended with, of the file as it then was. The
// next transaction on the same file, unchanged, takes it instead of reading
// and parsing the file again: a count publishes many times a second.
struct LastReading {
    std::string path;
    platform::FileIdentity identity;
    RegistryTree tree;
};

thread_local std::unique_ptr<LastReading> t_lastReading;

LSTATUS ReadHeld(HeldRegistry& held, const RegistryRead& read)
{
    return held.status == ERROR_SUCCESS ? read(held.tree) : held.status;
}

// As ChangeRegistry, on the held reading itself: a change that fails leaves
// it as it was, and one refused on a read-only file puts the reading back.
LSTATUS ChangeHeld(HeldRegistry& held, const RegistryChange& change)
{
    if (held.status != ERROR_SUCCESS)
        return held.status;
    bool changed = false;
    LSTATUS status = change(held.tree, changed);
    if (status != ERROR_SUCCESS || !changed)
        return status;
    if (!held.readOnlyKnown) {
        held.readOnly = IsReadOnly(held.path);
        held.readOnlyKnown = true;
    }
    if (held.readOnly) {
        // No change was taken before this one: the file is still the reading.
        held.status = LoadFrom(held.path, held.tree);
        return ERROR_ACCESS_DENIED;
    }
    held.changed = true;
    return ERROR_SUCCESS;
}

}  // namespace

bool HoldRegistry(platform::Durability sync)
{
    if (t_held)
        return false;
    auto held = std::make_unique<HeldRegistry>(sync);
    held->lock = LockRegistry(held->path);
    // Identified before it is read: a file replaced in between is read anew
    // next time.
    held->identified = platform::IdentifyFile(held->path, held->identity);
    std::unique_ptr<LastReading> last = std::move(t_lastReading);
    if (held->identified && last && last->path == held->path && last->identity == held->identity)
        held->tree = std::move(last->tree);
    else
        held->status = LoadFrom(held->path, held->tree);
    t_held = std::move(held);
    return true;
}

LSTATUS ReleaseRegistry(std::string* failed)
{
    std::unique_ptr<HeldRegistry> held = std::move(t_held);
    if (!held)
        return ERROR_SUCCESS;
    LSTATUS status = ERROR_SUCCESS;
    if (held->changed) {
        status = WriteRegistryFile(held->path, FormatRegistryText(held->tree), held->sync, failed);
        held->identified = status == ERROR_SUCCESS && platform::IdentifyFile(held->path, held->identity);
    }
    if (held->status == ERROR_SUCCESS && held->identified)
        t_lastReading.reset(new LastReading{std::move(held->path), held->identity, std::move(held->tree)});
    return status;
}

platform::Durability HeldRegistrySync()
{
    return t_held ? t_held->sync : platform::Durability::Synced;
}

}  // namespace win32::registry_detail
