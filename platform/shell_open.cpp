#include "platform/shell_open.h"

#include <utility>

#include "platform/spawn.h"

namespace {

// xdg-open is started with an argument vector, never through a shell, so
// the target is one argument whatever it holds.
bool XdgOpen(const std::string& target) {
    pid_t pid = 0;
    if (SpawnProgram({"xdg-open", target}, pid) != 0) return false;
    // xdg-open hands the target over and returns; wait so no zombie stays.
    int status = 0;
    return WaitForProgram(pid, status) && status == 0;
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
