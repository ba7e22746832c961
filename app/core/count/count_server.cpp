#include "app/core/count/count_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/dynamic_library.h"
#include "platform/worker_server.h"

namespace {

// The server loads Poppler before its first answer; a busy machine may take
// a while for that, a program that is not our server never answers.
constexpr std::chrono::seconds kServerAnswers(10);

std::unique_ptr<platform::WorkerServer> g_server;
std::unique_ptr<platform::WorkerServer> g_ending;  // told to end, not yet reaped
bool g_serverFailed = false;                       // not tried again in this process
bool g_launched = false;                           // the launcher's server, asked for nothing yet

bool Started() {
    if (g_server && g_server->Running()) return true;
    if (g_serverFailed) return false;
    const std::string folder = platform::ProgramFolder();
    g_server = std::make_unique<platform::WorkerServer>();
    g_serverFailed = folder.empty() || !g_server->Start(folder + "/" + kWorkerProgram);
    return !g_serverFailed;
}

// A process the launcher started before it became this program is this
// process's child: a variable that names anything else is not taken.
bool ChildOfThisProcess(pid_t pid) {
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

bool IsSocket(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

void AdoptLaunchedCountServer() {
    const char* value = std::getenv(platform::kLaunchedServerVariable);
    if (!value) return;
    long pid = 0;
    int fd = -1;
    char rest = 0;
    const bool named = std::sscanf(value, "%ld %d%c", &pid, &fd, &rest) == 2 && pid > 0 && fd > 2;
    ::unsetenv(platform::kLaunchedServerVariable);
    if (!named || g_server || !IsSocket(fd) || !ChildOfThisProcess(static_cast<pid_t>(pid))) return;
    // Kept from the scripts and programs this one starts.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    g_server = std::make_unique<platform::WorkerServer>();
    g_server->Adopt(static_cast<pid_t>(pid), fd);
    g_launched = true;
}

void AskFirstCountWorker() {
    if (!g_launched) AskCountWorkers(1);
}

void AskCountWorkers(int workers) {
    if (workers <= 0 || !Started()) return;
    // A server that becomes the worker asked for serves no more: a later
    // need starts another when it takes its worker.
    if (g_server->HandingOver()) return;
    // A run from the command line whose count needs one worker has the
    // server it launched become that worker: no copy to make.
    if (std::exchange(g_launched, false) && workers == 1 && g_server->Asked() == 0) {
        if (!g_server->AskItself()) g_serverFailed = true;
        return;
    }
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
