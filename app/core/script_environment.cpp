/*
 * Sets environment variables for scripts and, while batch objects are alive, holds back the change
 * broadcast so that the last one destroyed sends it once for them all.
 */
#include "app/core/script_environment.h"

#include "app/core/autoexec_environment.h"
#include "platform/environment_file.h"

namespace {

int g_openBatches = 0;
bool g_publicationPending = false;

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
    // Two nested batches with three publishes inside: the count falls 2, 1, 0 and one broadcast
    // goes out at 0; without a publish, none does.
    if (--g_openBatches == 0 && g_publicationPending) {
        g_publicationPending = false;
        win32::BroadcastEnvironmentChange();
    }
}

void PublishScriptEnvironment()
{
    // Like the broadcast it stands for, a failure here is not looked at.
    if (g_openBatches > 0)
        g_publicationPending = true;
    else
        win32::BroadcastEnvironmentChange();
}
