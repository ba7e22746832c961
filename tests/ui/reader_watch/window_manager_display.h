#pragma once
// An X server of the test's own with an EWMH window manager on it (Xvfb
// and openbox), so that the watch runs as on a user's desktop. The shared
// test display has no manager, and other window tests use it meanwhile,
// so a manager is never started there. DISPLAY names the own server from
// a successful Start until the object ends; then both programs are ended.
#include <string>

#include "platform/process_group.h"
#include "tests/support/temp_dir.h"

class WindowManagerDisplay {
public:
    WindowManagerDisplay() = default;
    ~WindowManagerDisplay();
    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    // Empty once the manager announces itself on the new display; else
    // what went wrong.
    std::string Start();
    // Ends the manager and leaves the server running.
    void EndManager() { m_manager.End(); }

private:
    std::string StartServer();
    std::string StartManager();

    TempDir m_dir;
    struct _XDisplay* m_connection = nullptr;
    ProcessGroup m_server;
    ProcessGroup m_manager;
    bool m_displaySet = false;
    bool m_hadDisplay = false;
    std::string m_previousDisplay;
};
