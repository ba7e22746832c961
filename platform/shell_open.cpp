#include "platform/shell_open.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include <utility>

extern char** environ;

namespace {

// xdg-open is started with an argument vector, never through a shell, so
// the target is one argument whatever it holds.
bool XdgOpen(const std::string& target) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open hands the target over and returns; wait so no zombie stays.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ShellOpener& CurrentOpener() {
    static ShellOpener opener = XdgOpen;
    return opener;
}

}  // namespace

bool ShellOpen(const std::string& target) { return CurrentOpener()(target); }

ShellOpener SetShellOpener(ShellOpener opener) {
    ShellOpener previous = std::move(CurrentOpener());
    CurrentOpener() = opener ? std::move(opener) : ShellOpener(XdgOpen);
    return previous;
}
