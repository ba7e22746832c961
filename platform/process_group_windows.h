// The top-level windows of one process group on the desktop: what the
// program may see and do to the windows of a program it started, and
// nothing beyond them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

using WindowId = unsigned long;

struct TopLevelWindow {
    WindowId id = 0;
    std::string title;
    int height = 0;  // outer height in pixels, frame included where known
};

class ProcessGroupWindows {
public:
    virtual ~ProcessGroupWindows() = default;
    // The group's top-level windows, in the order the desktop lists them.
    virtual std::vector<TopLevelWindow> Windows() = 0;
    // False once the window is gone (or no longer the group's).
    virtual bool IsWindow(WindowId id) = 0;
    // Asks the window to close, as its close box would.
    virtual void Close(WindowId id) = 0;
    // Raises the window and gives it the keyboard focus.
    virtual void Activate(WindowId id) = 0;
    // Sends a press and release of Enter to the window itself.
    virtual void PressEnter(WindowId id) = 0;
};

// The X11 windows (EWMH) whose _NET_WM_PID is a process of `group`.
// Without an X display the list is always empty.
std::unique_ptr<ProcessGroupWindows> OpenProcessGroupWindows(pid_t group);
