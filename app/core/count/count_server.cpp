#include "app/core/count/count_server.h"

#include <memory>

#include "platform/dynamic_library.h"
#include "platform/worker_server.h"

const char kWorkerProgram[] = "tallyleaf-counter";

namespace {

// The server loads Poppler before its first answer; a busy machine may take
// a while for that, a program that is not our server never answers.
constexpr std::chrono::seconds kServerAnswers(10);

std::unique_ptr<platform::WorkerServer> g_server;
std::unique_ptr<platform::WorkerServer> g_ending;  // told to end, not yet reaped
bool g_serverFailed = false;                       // not tried again in this process

bool Started() {
    if (g_server && g_server->Running()) return true;
    if (g_serverFailed) return false;
    const std::string folder = platform::ProgramFolder();
    g_server = std::make_unique<platform::WorkerServer>();
    g_serverFailed = folder.empty() || !g_server->Start(folder + "/" + kWorkerProgram);
    return !g_serverFailed;
}

}  // namespace

void AskCountWorkers(int workers) {
    if (!Started()) return;
    while (g_server->Asked() < workers)
        if (!g_server->Ask()) {
            g_serverFailed = true;
            return;
        }
}

ServerWorker TakeCountWorker(platform::WorkerProcess& worker) {
    if (!Started()) return ServerWorker::Unavailable;
    if (!g_server->Take(worker, kServerAnswers)) {
        g_serverFailed = true;
        return g_server->Silent() ? ServerWorker::Silent : ServerWorker::Unavailable;
    }
    return ServerWorker::Taken;
}

void EndCountServer() {
    if (!g_server || !g_server->Running()) return;
    g_server->AskToEnd();
    g_ending = std::move(g_server);  // one told before is reaped now
}

void StopCountServer() {
    g_server.reset();
    g_ending.reset();
}
