// The registry path of the environment writer.
#include <string>
#include <vector>

#include "app/core/environment/environment_list.h"
#include "app/core/environment/registry_key.h"
#include "app/core/environment/script_environment.h"
#include "app/core/environment/system_error_log.h"
#include "app/core/environment/write_failures.h"
#include "platform/environment_file.h"
#include "platform/registry.h"
#include "platform/registry_path.h"

using namespace win32;

namespace {

const char* EnvironmentKey(bool system)
{
    return system ? kSystemEnvironmentKey : kUserEnvironmentKey;
}

HKEY EnvironmentRoot(bool system)
{
    return system ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool g_errorTold = false;  // in this count

int ErrorStep(const char* context, const CRegistryKey& key)
{
    if (!g_errorTold) {
        LogSystemError(context, static_cast<DWORD>(key.LastError()));
        // The system's text names no file: the registry file is the one.
        const std::string problem = RegistryFileWriteProblem();
        TellWriteFailure(problem.empty() ? RegistryFilePath() : problem);
    }
    g_errorTold = true;
    NoteWriteFailure();  // the value scripts would read is not there
    return key.LastError() == ERROR_ACCESS_DENIED ? 5 : 1;
}

}  // namespace

void ForgetToldEnvironmentErrors()
{
    g_errorTold = false;
    ForgetToldWriteFailures();
}

bool WriteEnvironmentValue(CRegistryKey& key, bool system, bool expandable, const std::string& name,
                           const std::string& text)
{
    const DWORD size = static_cast<DWORD>(text.size() + 1);
    if (expandable)
        return key.WriteExpandString(EnvironmentKey(system), name.c_str(), text.c_str(), size, true, false,
                                     EnvironmentRoot(system), nullptr);
    return key.WriteString(EnvironmentKey(system), name.c_str(), text.c_str(), size, true, false,
                           EnvironmentRoot(system), nullptr);
}

bool DeleteEnvironmentValue(CRegistryKey& key, bool system, const std::string& name)
{
    return key.DeleteKeyValue(EnvironmentKey(system), name.c_str(), false, EnvironmentRoot(system), nullptr);
}

int SetRegistryEnvironmentVariable(const std::string& name, const std::string& value, bool set, bool system,
                                   bool prepend)
{
    const char* subKey = EnvironmentKey(system);
    const HKEY root = EnvironmentRoot(system);
    const char* context = set ? "Set Value" : "Delete Value";
    CRegistryKey key;
    bool expandable = false;
    const std::string prepared = PrepareEnvironmentValue(value, expandable);

    // The stored value is read once, with one opening of its key: its size
    // and type, then its text.
    DWORD storedSize = 0;
    DWORD type = REG_NONE;
    std::vector<char> stored;
    bool existing = key.Open(subKey, false, root, nullptr) && key.QueryValueInfo(name.c_str(), storedSize, type);
    if (existing) {
        stored.assign(static_cast<std::size_t>(storedSize) + 1, '\0');
        DWORD room = static_cast<DWORD>(stored.size());
        existing = key.QueryString(name.c_str(), stored.data(), room);
    }
    key.Close();
    // Only a missing value counts as missing: any other failure to read it
    // must not let a set overwrite a list.
    if (!existing) {
        if (key.LastError() != ERROR_FILE_NOT_FOUND)
            return ErrorStep(context, key);
        if (set && !WriteEnvironmentValue(key, system, expandable, name, prepared))
            return ErrorStep(context, key);
        PublishScriptEnvironment();
        return 0;
    }
    const std::string list = stored.data();
    if (type == REG_EXPAND_SZ)
        expandable = true;

    if (set) {
        // Published again and again while a count runs: a value that holds the
        // text already is not written again.
        const bool same = type == REG_SZ && storedSize == prepared.size() + 1 && list == prepared;
        if (!expandable) {
            if (!same && !WriteEnvironmentValue(key, system, false, name, prepared))
                return ErrorStep(context, key);
        } else if (FindListItem(list, prepared, 0) == std::string::npos) {
            if (!WriteEnvironmentValue(key, system, true, name, AddListItem(list, prepared, prepend)))
                return ErrorStep(context, key);
        }
    } else if (prepared.empty() || !expandable) {
        if (!key.DeleteKeyValue(subKey, name.c_str(), false, root, nullptr))
            return ErrorStep(context, key);
    } else {
        const std::string::size_type position = FindListItem(list, prepared, 0);
        if (position != std::string::npos) {
            const std::string rest = RemoveListItem(list, prepared, position);
            if (rest.empty())
                DeleteEnvironmentValue(key, system, name);
            else if (!WriteEnvironmentValue(key, system, true, name, rest))
                return ErrorStep(context, key);
        }
    }
    PublishScriptEnvironment();
    return 0;
}
