#include "app/core/environment/script_environment.h"

#include <cstdio>

#include "app/core/environment/autoexec_environment.h"
#include "app/core/environment/write_failures.h"
#include "platform/environment_file.h"
#include "platform/registry_path.h"
#include "platform/registry_recovery.h"

namespace {

int g_openBatches = 0;
bool g_publicationPending = false;

// The file scripts read keeps its last whole version; the run says so on
// its standard error, the one place an unattended run can be heard.
void Publish()
{
    if (win32::BroadcastEnvironmentChange())
        return;
    NoteWriteFailure();
    std::fprintf(stderr, "Tallyleaf: can't write %s\n", win32::EnvironmentFilePath().c_str());
}

}  // namespace

int SetScriptEnvironmentVariable(const std::string& name, const std::string& value, bool set, bool system,
                                 bool prepend)
{
    if (IsWindows9x())
        return SetAutoexecEnvironmentVariable(name, value, set);
    return SetRegistryEnvironmentVariable(name, value, set, system, prepend);
}

bool IsWindows9x()
{
    return false;
}

ScriptEnvironmentBatch::ScriptEnvironmentBatch()
{
    ++g_openBatches;
}

ScriptEnvironmentBatch::~ScriptEnvironmentBatch()
{
    if (--g_openBatches == 0 && g_publicationPending) {
        g_publicationPending = false;
        Publish();
    }
    // The calls inside have answered already; only the write at the end
    // can tell that the registry file was not written.
    if (m_transaction.End() != win32::ERROR_SUCCESS) {
        NoteWriteFailure();
        std::fprintf(stderr, "Tallyleaf: can't write %s\n", win32::RegistryFilePath().c_str());
    }
}

void PublishScriptEnvironment()
{
    if (g_openBatches > 0)
        g_publicationPending = true;
    else
        Publish();
}

void FlushScriptEnvironment()
{
    // The file is whole either way; a flush that fails leaves the older copy
    // to restore from, and the values come again with the next count.
    win32::FlushRegistryFile();
}
