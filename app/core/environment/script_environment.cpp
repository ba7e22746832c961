#include "app/core/environment/script_environment.h"

#include <cstdio>

#include "app/core/environment/autoexec_environment.h"
#include "app/core/environment/write_failures.h"
#include "platform/environment_file.h"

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
}

void PublishScriptEnvironment()
{
    if (g_openBatches > 0)
        g_publicationPending = true;
    else
        Publish();
}
