#include "platform/registry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/registry_file_lock.h"
#include "platform/registry_path.h"
#include "platform/registry_recovery.h"
#include "platform/registry_text.h"
#include "platform/whole_file.h"
#include "platform/win32_errno.h"

namespace win32::registry_detail {

namespace {

void MakeFolders(const std::string& filePath)
{
    std::string folder;
    MakeFolderOf(filePath, folder);  // a folder that cannot be made fails the write
}

// The owner's "chmod a-w" counts even for a process that could write anyway.
bool IsReadOnly(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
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
LSTATUS LoadHeld(HeldRegistry& held, RegistryTree& tree);
LSTATUS ChangeHeld(HeldRegistry& held, const RegistryChange& change);

}  // namespace

LSTATUS ErrorFromErrno(int error)
{
    return Win32ErrorFromErrno(error, ERROR_REGISTRY_IO_FAILED);
}

LSTATUS LoadRegistry(RegistryTree& tree)
{
    if (HeldRegistry* held = ThisThreadsHold())
        return LoadHeld(*held, tree);
    return LoadFrom(RegistryFilePath(), tree);
}

}  // namespace win32::registry_detail

namespace win32 {

std::string RegistryFileProblem()
{
    const std::string path = RegistryFilePath();
    registry_detail::RegistryTree tree;
    registry_detail::RegistryTextError damage;
    if (registry_detail::LoadFrom(path, tree, &damage) != ERROR_BADDB)
        return std::string();
    return "The registry file " + path + " cannot be read (line " + std::to_string(damage.line) + ": " + damage.what +
           "). It is left as it is; mend or remove it.";
}

}  // namespace win32

namespace win32::registry_detail {

LSTATUS ChangeRegistry(const RegistryChange& change)
{
    if (HeldRegistry* held = ThisThreadsHold())
        return ChangeHeld(*held, change);
    const std::string path = RegistryFilePath();
    MakeFolders(path);
    RegistryFileLock lock(path);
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
    bool changed = false;
};

thread_local std::unique_ptr<HeldRegistry> t_held;

HeldRegistry* ThisThreadsHold()
{
    return t_held.get();
}

// Every member is copied: a member added to the node must be added here.
static_assert(sizeof(RegistryKeyNode) == sizeof(std::string) + sizeof(std::vector<RegistryValue>) +
                                             sizeof(std::vector<std::unique_ptr<RegistryKeyNode>>) +
                                             sizeof(std::vector<KeptLine>),
              "CopyKey copies every member of RegistryKeyNode");
static_assert(sizeof(RegistryTree) == 2 * sizeof(RegistryKeyNode) + 2 * sizeof(std::vector<std::string>),
              "CopyTree copies every member of RegistryTree");

// Key by key from a list of its own, not a stack frame a level.
void CopyKey(const RegistryKeyNode& from, RegistryKeyNode& to)
{
    std::vector<std::pair<const RegistryKeyNode*, RegistryKeyNode*>> pending{{&from, &to}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        target->name = source->name;
        target->values = source->values;
        target->kept = source->kept;
        target->subkeys.clear();
        target->subkeys.reserve(source->subkeys.size());
        for (const auto& subkey : source->subkeys) {
            target->subkeys.push_back(std::make_unique<RegistryKeyNode>());
            pending.emplace_back(subkey.get(), target->subkeys.back().get());
        }
    }
}

void CopyTree(const RegistryTree& from, RegistryTree& to)
{
    CopyKey(from.localMachine, to.localMachine);
    CopyKey(from.currentUser, to.currentUser);
    to.preamble = from.preamble;
    to.foreignSections = from.foreignSections;
}

LSTATUS LoadHeld(HeldRegistry& held, RegistryTree& tree)
{
    if (held.status == ERROR_SUCCESS)
        CopyTree(held.tree, tree);
    return held.status;
}

// As ChangeRegistry, on a copy, so that a change that fails leaves nothing.
LSTATUS ChangeHeld(HeldRegistry& held, const RegistryChange& change)
{
    if (held.status != ERROR_SUCCESS)
        return held.status;
    RegistryTree tree;
    CopyTree(held.tree, tree);
    bool changed = false;
    LSTATUS status = change(tree, changed);
    if (status != ERROR_SUCCESS || !changed)
        return status;
    if (held.readOnly)
        return ERROR_ACCESS_DENIED;
    held.tree = std::move(tree);
    held.changed = true;
    return ERROR_SUCCESS;
}

}  // namespace

bool HoldRegistry(platform::Durability sync)
{
    if (t_held)
        return false;
    auto held = std::make_unique<HeldRegistry>(sync);
    MakeFolders(held->path);
    held->lock = std::make_unique<RegistryFileLock>(held->path);
    held->status = LoadFrom(held->path, held->tree);
    held->readOnly = IsReadOnly(held->path);
    t_held = std::move(held);
    return true;
}

LSTATUS ReleaseRegistry()
{
    std::unique_ptr<HeldRegistry> held = std::move(t_held);
    if (!held || !held->changed)
        return ERROR_SUCCESS;
    return WriteRegistryFile(held->path, FormatRegistryText(held->tree), held->sync);
}

platform::Durability HeldRegistrySync()
{
    return t_held ? t_held->sync : platform::Durability::Synced;
}

}  // namespace win32::registry_detail
