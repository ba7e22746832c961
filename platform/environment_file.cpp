#include "platform/environment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_sync.h"
#include "platform/registry.h"
#include "platform/registry_file_lock.h"
#include "platform/registry_path.h"
#include "platform/registry_store.h"
#include "platform/registry_transaction.h"
#include "platform/shell_quote.h"
#include "platform/whole_file.h"

namespace win32 {

namespace {

using namespace registry_detail;

using Variable = std::pair<std::string, std::string>;  // name, shell word

// %NAME% becomes the shell's ${NAME}; a name that is not set stays as
// written, as it does on Windows. Everything else is quoted literally.
std::string ExpandableWord(std::string_view text)
{
    std::string word;
    std::string literal;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('%', pos);
        std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            literal += text.substr(pos);
            break;
        }
        std::string_view name = text.substr(open + 1, close - open - 1);
        if (!platform::IsShellVariableName(name)) {
            literal += text.substr(pos, close - pos);
            pos = close;
            continue;
        }
        literal += text.substr(pos, open - pos);
        word += platform::ShellQuote(literal);
        literal.clear();
        word += "\"${" + std::string(name) + "-%" + std::string(name) + "%}\"";
        pos = close + 1;
    }
    return word + platform::ShellQuote(literal);
}

void Collect(RegistryTree& tree, Hive hive, const char* keyPath, std::vector<Variable>& variables)
{
    RegistryKeyNode* key = &tree.Root(hive);
    for (std::string_view level : KeyPathLevels(keyPath))
        if (!(key = key->FindSubkey(level)))
            return;
    for (const RegistryValue& value : key->values) {
        if ((value.type != REG_SZ && value.type != REG_EXPAND_SZ) || !platform::IsShellVariableName(value.name))
            continue;
        std::string_view text(value.data.c_str());  // up to its first zero byte
        std::string word = value.type == REG_EXPAND_SZ ? ExpandableWord(text) : platform::ShellQuote(text);
        bool replaced = false;
        for (Variable& known : variables) {
            if (EqualNoCase(known.first, value.name)) {
                known.second = word;
                replaced = true;
            }
        }
        if (!replaced)
            variables.emplace_back(value.name, std::move(word));
    }
}

// Whether the file is a regular file that holds the text already; opened
// for writing, so that one that may not be written is still refused.
bool Holds(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == text.size();
    if (same) {
        std::string held(text.size() + 1, '\0');
        same = read(fd, &held[0], held.size()) == static_cast<ssize_t>(text.size()) &&
               held.compare(0, text.size(), text) == 0;
    }
    close(fd);
    return same;
}

// The text this thread last found in the file or put there, and the file
// then: while the file is unchanged, it need not be read to know it.
struct ShownText {
    std::string path;
    std::string text;
    platform::FileIdentity identity;
};

thread_local ShownText t_shown;

void RememberShown(const std::string& path, const std::string& text)
{
    t_shown.path.clear();
    if (platform::IdentifyFile(path, t_shown.identity)) {
        t_shown.path = path;
        t_shown.text = text;
    }
}

// Whether this process put the file in place without a flush since the
// last one.
std::atomic<bool> g_unflushed{false};

// The file's text for the registry as it is; variables counts the exports.
std::string EnvironmentText(RegistryTree& tree, std::size_t& count)
{
    std::vector<Variable> variables;
    Collect(tree, Hive::LocalMachine, kSystemEnvironmentKey, variables);
    Collect(tree, Hive::CurrentUser, kUserEnvironmentKey, variables);
    std::string text = "# Environment values published by Tallyleaf for scripts.\n";
    for (const Variable& variable : variables)
        text += "export " + variable.first + "=" + variable.second + "\n";
    count = variables.size();
    return text;
}

}  // namespace

std::string EnvironmentFilePath()
{
    return PathBesideRegistry("environment.sh");
}

bool BroadcastEnvironmentChange(std::string* failed)
{
    // Under the registry's lock, so that the file written last always shows
    // the registry as it is.
    int error = 0;
    LSTATUS status = ChangeRegistry([&](RegistryTree& tree, bool&) -> LSTATUS {
        std::size_t count = 0;
        const std::string text = EnvironmentText(tree, count);
        // The values are published many times a count and seldom all
        // change: a file that shows them already is left as it is, unless
        // it is to be flushed now.
        const std::string path = EnvironmentFilePath();
        const platform::Durability sync = RegistryTransaction::CurrentSync();
        if (sync == platform::Durability::Unsynced) {
            platform::FileIdentity now;
            if (t_shown.path == path && t_shown.text == text && platform::IdentifyFile(path, now) &&
                now == t_shown.identity)
                return ERROR_SUCCESS;
            if (Holds(path, text)) {
                RememberShown(path, text);
                return ERROR_SUCCESS;
            }
        }
        error = platform::ReplaceFileContents(path, text, sync, platform::Target::RegularFile);
        if (error == 0) {
            RememberShown(path, text);
            if (sync == platform::Durability::Unsynced)
                g_unflushed = true;
        } else {
            t_shown.path.clear();
        }
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS && error == 0)
        return true;
    if (failed)
        *failed = EnvironmentFilePath() + (error ? std::string(": ") + std::strerror(error) : std::string());
    return false;
}

bool FlushEnvironmentFile(std::string* failed)
{
    if (!g_unflushed)
        return true;
    const std::string path = EnvironmentFilePath();
    // Under the registry's lock, so that no publication replaces the file
    // between its flush and its folder's; the registry may be damaged.
    RegistryFileLock lock(RegistryFilePath());
    int error = platform::SyncFile(path);
    if (!error)
        error = platform::SyncFolderOf(path);
    if (error == ENOENT)
        error = 0;  // nothing of it to keep
    if (error) {
        if (failed)
            *failed = path + ": " + std::strerror(error);
        return false;
    }
    g_unflushed = false;
    return true;
}

bool MendEnvironmentFile()
{
    bool mended = false;
    ChangeRegistry([&](RegistryTree& tree, bool&) -> LSTATUS {
        std::size_t count = 0;
        const std::string text = EnvironmentText(tree, count);
        const std::string path = EnvironmentFilePath();
        struct stat info {};
        const bool exists = stat(path.c_str(), &info) == 0;
        if (exists && !S_ISREG(info.st_mode))
            return ERROR_SUCCESS;  // not a file this code wrote; a publication tells
        if ((!exists && count == 0) || (exists && Holds(path, text)))
            return ERROR_SUCCESS;
        mended = platform::ReplaceFileContents(path, text, platform::Durability::Synced,
                                                  platform::Target::RegularFile) == 0;
        if (mended)
            RememberShown(path, text);
        return ERROR_SUCCESS;
    });
    return mended;
}

}  // namespace win32
