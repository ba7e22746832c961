// The program as the user starts it: a small static launcher. A count from
// the command line without a display has its worker server started here,
// before anything of the program proper is loaded, so that the server loads
// Poppler while the program loads its own libraries and reads its settings;
// then this process becomes the program proper (tallyleaf-main), which
// takes the server through the environment.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/start_rules.h"
#include "platform/spawn_in_group.h"
#include "platform/worker_server_start.h"

extern char** environ;

namespace {

bool WordsCount(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (const int says = CountingWord(argv[i])) return says > 0;
    return false;
}

// The server for this process, which keeps its pid across the exec below;
// its pid and socket are named in the environment. Nothing is named when it
// cannot start: the program then starts its own, and says why it cannot.
pid_t StartServer(const char* folder) {
    char program[PATH_MAX];
    if (std::snprintf(program, sizeof program, "%s/%s", folder, kWorkerProgram) >= static_cast<int>(sizeof program))
        return -1;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    char self[24];
    std::snprintf(self, sizeof self, "%ld", static_cast<long>(::getpid()));
    char* argv[] = {program, self, const_cast<char*>(platform::kServeArgument), nullptr};
    size_t names = 0;
    while (environ[names]) ++names;
    char** envp = static_cast<char**>(std::calloc(names + 2, sizeof(char*)));
    if (!envp) return -1;
    envp[0] = const_cast<char*>(platform::kBindEveryCallAtStart);
    for (size_t i = 0; i < names; ++i) envp[i + 1] = environ[i];
    const pid_t pid = platform::SpawnInGroup(program, argv, envp, pair[1]);
    std::free(envp);
    ::close(pair[1]);
    char named[48];
    std::snprintf(named, sizeof named, "%ld %d", static_cast<long>(pid), pair[0]);
    // The program's end of the socket outlives the exec.
    if (pid < 0 || ::fcntl(pair[0], F_SETFD, 0) != 0 || ::setenv(platform::kLaunchedServerVariable, named, 1) != 0) {
        if (pid > 0) ::kill(-pid, SIGKILL);
        ::close(pair[0]);
        return -1;
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    char folder[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", folder, sizeof folder - 1);
    if (length <= 0) {
        std::fprintf(stderr, "tallyleaf: the program's folder is unknown (/proc/self/exe: %s)\n", std::strerror(errno));
        return 127;
    }
    folder[length] = '\0';
    if (char* slash = std::strrchr(folder, '/')) *slash = '\0';
    // A variable of that name from outside names no server of ours.
    ::unsetenv(platform::kLaunchedServerVariable);
    const pid_t server = !DisplayNamed() && WordsCount(argc, argv) ? StartServer(folder) : -1;

    char program[PATH_MAX];
    if (std::snprintf(program, sizeof program, "%s/%s", folder, kProgramProper) < static_cast<int>(sizeof program))
        ::execv(program, argv);
    const int error = errno;
    if (server > 0) ::kill(-server, SIGKILL);
    std::fprintf(stderr, "tallyleaf: %s cannot run: %s\n", program, std::strerror(error));
    return 127;
}
