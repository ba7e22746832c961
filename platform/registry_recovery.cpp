#include "platform/registry_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/environment_file.h"
#include "platform/file_sync.h"
#include "platform/registry_file_lock.h"
#include "platform/registry_path.h"
#include "platform/registry_store.h"
#include "platform/registry_text.h"

namespace win32 {

namespace {

using namespace registry_detail;
namespace fs = std::filesystem;

// Whether this process replaced the registry file without a flush since
// the copy was last made.
std::atomic<bool> g_unflushed{false};

std::string CopyPathOf(const std::string& path)
{
    return path + ".flushed";
}

// The registry holds some kilobytes; a copy far beyond that (a sparse file,
// say) is not one this code wrote, and is not read whole to find that out.
constexpr off_t kMaxCopySize = 16 << 20;

// Reads the copy and tells whether it is a registry file that can be read.
bool ReadSoundCopy(const std::string& path, std::string& text)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxCopySize)
        return false;
    RegistryTree tree;
    return platform::ReadFileContents(path, text) == 0 && ParseRegistryText(text, tree);
}

// Whether the copy holds text already; one of another size is not read.
bool CopyHolds(const std::string& path, const std::string& text)
{
    struct stat info {};
    std::string copy;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::size_t>(info.st_size) == text.size() && platform::ReadFileContents(path, copy) == 0 &&
           copy == text;
}

std::string LocalTime(std::time_t when, const char* format)
{
    std::tm local {};
    char text[32] = "";
    if (localtime_r(&when, &local))
        std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string TimeStamp()
{
    return LocalTime(std::time(nullptr), "%Y%m%d-%H%M%S");
}

// "its copy as last flushed to disk on <date>, <path>", the date the copy's own.
std::string CopyNamed(const std::string& copyPath)
{
    struct stat info {};
    std::string said = "its copy as last flushed to disk";
    if (stat(copyPath.c_str(), &info) == 0)
        said += " on " + LocalTime(info.st_mtime, "%Y-%m-%d %H:%M:%S");
    return said + ", " + copyPath;
}

// Damaged files put aside that are kept, the newest; an empty one tells
// nothing and is not kept at all.
constexpr std::size_t kKeptDamagedFiles = 3;

// The files put aside as damaged that are not to be kept.
std::vector<std::string> SurplusDamagedFiles(const std::string& path)
{
    const fs::path registry(path);
    const std::string start = registry.filename().string() + ".damaged-";
    std::vector<std::string> surplus, kept;
    std::error_code error;
    const fs::path folder = registry.has_parent_path() ? registry.parent_path() : fs::path(".");
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        struct stat info {};
        if (name.compare(0, start.size(), start) != 0 || lstat(entry->path().c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        (info.st_size == 0 ? surplus : kept).push_back(entry->path().string());
    }
    // Their names end in the time they were put aside.
    std::sort(kept.begin(), kept.end(), std::greater<std::string>());
    for (std::size_t i = kKeptDamagedFiles; i < kept.size(); ++i)
        surplus.push_back(kept[i]);
    return surplus;
}

// Gives the file (the one a link names) a second name that says it is
// damaged, so that it stays when the copy takes its place.
int PutAside(const std::string& path, std::string& aside)
{
    const std::string base = path + ".damaged-" + TimeStamp();
    for (int n = 1; n < 100; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

}  // namespace

std::string FlushedRegistryCopyPath()
{
    return CopyPathOf(RegistryFilePath());
}

LSTATUS FlushRegistryFile(std::string* failed)
{
    if (!g_unflushed)
        return ERROR_SUCCESS;
    const std::string path = RegistryFilePath();
    RegistryFileLock lock(path);
    std::string text;
    int error = platform::ReadFileContents(path, text);
    if (error == ENOENT)
        return ERROR_SUCCESS;
    RegistryTree tree;
    if (!error && !ParseRegistryText(text, tree))
        return ERROR_BADDB;
    if (!error)
        error = platform::SyncFile(path);
    if (!error)
        error = platform::SyncFolderOf(path);
    if (error) {
        if (failed)
            *failed = path + ": " + std::strerror(error);
        return ErrorFromErrno(error);
    }
    const std::string copyPath = CopyPathOf(path);
    if (!CopyHolds(copyPath, text))
        error = platform::ReplaceFileContents(copyPath, text, platform::Durability::Synced,
                                              platform::Target::RegularFile);
    if (error) {
        if (failed)
            *failed = copyPath + ": " + std::strerror(error);
        return ErrorFromErrno(error);
    }
    g_unflushed = false;
    return ERROR_SUCCESS;
}

std::string RestoreDamagedRegistryFile(std::string* failure)
{
    const std::string path = RegistryFilePath();
    // A look first, and the lock only when there is something to mend.
    std::string text;
    RegistryTree tree;
    if (platform::ReadFileContents(path, text) != 0 || ParseRegistryText(text, tree))
        return std::string();
    RegistryFileLock lock(path);
    RegistryTextError damage;
    std::string copy;
    const std::string copyPath = CopyPathOf(path);
    if (platform::ReadFileContents(path, text) != 0 || ParseRegistryText(text, tree, &damage) ||
        !ReadSoundCopy(copyPath, copy))
        return std::string();
    const std::string damaged =
        "The registry file " + path + " was damaged (line " + std::to_string(damage.line) + ": " + damage.what + ")";
    // The mend was due and could not be made: that, not the damage, is what
    // there is to say (a full disk is no reason to remove the file).
    auto fail = [&](int error) {
        if (failure)
            *failure = damaged + " and could not be replaced by " + CopyNamed(copyPath) + ": " +
                       std::strerror(error) + ". It is left as it is.";
        return std::string();
    };
    // An empty file (what a power cut most often leaves) is not worth keeping.
    std::string aside;
    if (!text.empty()) {
        if (int error = PutAside(path, aside))
            return fail(error);
    }
    if (int error = platform::ReplaceFileContents(path, copy, platform::Durability::Synced,
                                                  platform::Target::RegularFile)) {
        if (!aside.empty())
            unlink(aside.c_str());
        return fail(error);
    }
    for (const std::string& surplus : SurplusDamagedFiles(path))
        unlink(surplus.c_str());
    if (aside.empty())
        return damaged + ". It was replaced by " + CopyNamed(copyPath) + ".";
    return damaged + ". It was put aside as " + aside + " and replaced by " + CopyNamed(copyPath) + ".";
}

void RemoveRegistryLeftovers()
{
    const std::string path = RegistryFilePath();
    const auto leftovers = [&] {
        std::vector<std::string> found = SurplusDamagedFiles(path);
        for (const std::string& file : {path, CopyPathOf(path), EnvironmentFilePath()})
            for (std::string& copy : platform::UnfinishedCopiesOf(file))
                found.push_back(std::move(copy));
        return found;
    };
    // A look first, and the lock only when there is something to remove:
    // under it no write of these files is under way, so what is found then
    // was left by one that was cut short.
    if (leftovers().empty())
        return;
    RegistryFileLock lock(path);
    if (!lock.Held())
        return;
    for (const std::string& file : leftovers())
        unlink(file.c_str());
}

namespace registry_detail {

LSTATUS WriteRegistryFile(const std::string& path, const std::string& text, platform::Durability sync,
                          std::string* failed)
{
    if (int error = platform::ReplaceFileContents(path, text, sync, platform::Target::RegularFile)) {
        if (failed)
            *failed = path + ": " + std::strerror(error);
        return ErrorFromErrno(error);
    }
    // The file itself is whole; a copy that could not be made is tried
    // again at the next flush, which tells when it fails again.
    g_unflushed = sync == platform::Durability::Unsynced ||
                  platform::ReplaceFileContents(CopyPathOf(path), text, platform::Durability::Synced,
                                                platform::Target::RegularFile) != 0;
    return ERROR_SUCCESS;
}

}  // namespace registry_detail

}  // namespace win32
