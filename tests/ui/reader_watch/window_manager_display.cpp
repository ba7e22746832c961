#include "tests/ui/reader_watch/window_manager_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(15);

// Our own configuration, so that a user's openbox settings play no part.
const char kConfig[] = "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n";

// The window that a property of `window` names, or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The EWMH check: the root names a window that names itself.
bool ManagerAnnounced(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Window named = WindowProperty(display, DefaultRootWindow(display), check);
    return named != 0 && WindowProperty(display, named, check) == named;
}

// Whether the manager shows a window of ours. It announces itself before
// it handles requests, and a map request made meanwhile can be lost, so
// the request is repeated.
bool ManagerShowsWindows(Display* display) {
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    XEvent event;
    bool shown = false;
    for (int step = 0; step < 50 && !shown; ++step) {
        XMapWindow(display, probe);
        XSync(display, False);
        for (int wait = 0; wait < 10 && !(shown = XCheckTypedWindowEvent(display, probe, MapNotify, &event)); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            XSync(display, False);
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return shown;
}

}  // namespace

WindowManagerDisplay::~WindowManagerDisplay() {
    if (m_connection) XCloseDisplay(m_connection);
    m_manager.End();
    m_server.End();
    if (!m_displaySet) return;
    if (m_hadDisplay)
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

std::string WindowManagerDisplay::Start() {
    std::string error = StartServer();
    return error.empty() ? StartManager() : error;
}

std::string WindowManagerDisplay::StartServer() {
    // Xvfb takes a free display number and writes it to the pipe once it
    // accepts connections.
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const bool started = m_server.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         "1280x1024x24", "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + kStartLimit;
    while (started && Clock::now() < deadline) {
        pollfd ready{fds[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (!started || number.empty()) return "Xvfb did not start";

    const char* previous = std::getenv("DISPLAY");
    m_hadDisplay = previous != nullptr;
    if (previous) m_previousDisplay = previous;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    m_displaySet = true;
    return "";
}

std::string WindowManagerDisplay::StartManager() {
    if (!m_manager.Start({"openbox", "--sm-disable", "--config-file", m_dir.Write("rc.xml", kConfig)}))
        return "openbox did not start (scripts/setup.sh installs it)";
    // The connection stays open while the display is in use: window ids
    // of a closed one come back to the next client, and the manager may
    // not yet have forgotten the probe that had one.
    m_connection = XOpenDisplay(nullptr);
    Display* display = m_connection;
    if (!display) return "no connection to the new display";
    // The check window may go away between the two reads while the
    // manager starts.
    XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
    bool announced = false;
    int status = 0;
    const auto deadline = Clock::now() + kStartLimit;
    while (!(announced = ManagerAnnounced(display)) && !m_manager.HasExited(status) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!announced) return "openbox did not announce itself (_NET_SUPPORTING_WM_CHECK)";
    return ManagerShowsWindows(display) ? "" : "openbox shows no windows";
}
