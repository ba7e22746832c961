#include "app/core/environment/script_environment.h"

#include <chrono>
#include <mutex>

#include "app/core/environment/autoexec_environment.h"
#include "app/core/environment/write_failures.h"
#include "platform/environment_file.h"
#include "platform/registry_path.h"
#include "platform/registry_recovery.h"
#include "platform/spawn.h"

namespace {

int g_openBatches = 0;
bool g_publicationPending = false;

// The file scripts read keeps its last whole version; the run says so on
// its standard error, the one place an unattended run can be heard.
void Publish()
{
    std::string failed;
    if (win32::BroadcastEnvironmentChange(&failed))
        return;
    NoteWriteFailure();
    TellWriteFailure(failed);
}

// The count values waiting to be written, and when they last were.
struct WaitingValues {
    std::mutex mutex;
    ScriptValues values;
    bool waiting = false;
    std::chrono::steady_clock::time_point written{};
};

WaitingValues g_waiting;

constexpr std::chrono::milliseconds kValueInterval{100};

// Called with the mutex held.
void WriteWaiting()
{
    g_waiting.waiting = false;
    {
        ScriptEnvironmentBatch batch;
        for (const auto& [name, text] : g_waiting.values)
            SetScriptEnvironmentVariable(name, text, true, true, false);
    }
    g_waiting.written = std::chrono::steady_clock::now();
}

void WriteWaitingIfDue(std::chrono::milliseconds nextCheckIn = std::chrono::milliseconds(0))
{
    if (g_waiting.waiting && std::chrono::steady_clock::now() + nextCheckIn - g_waiting.written >= kValueInterval)
        WriteWaiting();
}

}  // namespace

void PublishCountValues(const ScriptValues& values)
{
    static std::once_flag hooked;
    std::call_once(hooked, [] { SetBeforeSpawn(WritePendingCountValues); });
    std::lock_guard<std::mutex> lock(g_waiting.mutex);
    g_waiting.values = values;
    g_waiting.waiting = true;
    WriteWaitingIfDue();
}

void WriteCountValuesIfDue(std::chrono::milliseconds nextCheckIn)
{
    std::lock_guard<std::mutex> lock(g_waiting.mutex);
    WriteWaitingIfDue(nextCheckIn);
}

void WritePendingCountValues()
{
    std::lock_guard<std::mutex> lock(g_waiting.mutex);
    if (g_waiting.waiting)
        WriteWaiting();
}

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
    std::string failed;
    if (m_transaction.End(&failed) != win32::ERROR_SUCCESS) {
        NoteWriteFailure();
        TellWriteFailure(failed.empty() ? win32::RegistryFilePath() : failed);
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
    WritePendingCountValues();
    // The files are whole either way; a flush that fails leaves the older
    // copy to restore from, and is tried again at the next one. The values
    // themselves were written and can be read: the run's status stays what
    // the count made it.
    std::string failed;
    if (win32::FlushRegistryFile(&failed) != win32::ERROR_SUCCESS && !failed.empty())
        TellWriteFailure(failed);
    failed.clear();
    if (!win32::FlushEnvironmentFile(&failed))
        TellWriteFailure(failed);
    ForgetToldEnvironmentErrors();
}
