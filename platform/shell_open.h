// Opens a file, a web address or a mailto: address with the desktop's
// default program. Where no desktop session hands the target over,
// xdg-open runs the viewer itself and ends only when the viewer does: an
// opening is started, then asked later how it ended, so that nothing
// waits for it on a window's thread. Tests replace the opener so that
// nothing opens.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct OpenOutcome {
    enum Kind { Opened, Missing, Failed } kind = Opened;
    int status = 0;  // the opener's exit status (128 + the signal) when it failed
};

class ShellOpening {
public:
    // Starts the opener. A web address whose opener is missing goes to
    // the browser registered for ".htm" pages, where one is.
    explicit ShellOpening(std::string target);
    // An opener still running is reaped by a thread of its own when it ends.
    ~ShellOpening();
    ShellOpening(const ShellOpening&) = delete;
    ShellOpening& operator=(const ShellOpening&) = delete;

    const std::string& Target() const { return m_target; }
    // True once the opener has ended, without waiting; `outcome` then says how.
    bool Ended(OpenOutcome& outcome);
    // Waits for the opener's end.
    OpenOutcome Wait();

private:
    void Reaped(int status);

    std::string m_target;
    pid_t m_pid = 0;
    bool m_ended = false;
    OpenOutcome m_outcome;
};

// The target as a person reads it: a mailto: address without its subject
// and body, its escapes undone.
std::string ReadableTarget(const std::string& target);
// The message for targets that nothing opened, each named.
std::string CannotOpenText(const std::vector<std::string>& targets, const OpenOutcome& outcome);

// A stand-in for the opener: true as if the target opened, false as if the
// opener failed. Returns the previous one; an empty function restores
// xdg-open.
using ShellOpener = std::function<bool(const std::string&)>;
ShellOpener SetShellOpener(ShellOpener opener);

// The registered ".htm" command line split into a program and its
// arguments, the "%1" part cut, the address added as one argument. Empty
// when no command is registered.
std::vector<std::string> RegisteredBrowserCommand(const std::string& address);
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
