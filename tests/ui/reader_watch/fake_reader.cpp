// Stands in for a PDF reader program in the watch tests. It appends its
// pid, its arguments and what happens to its windows to $FAKE_READER_LOG.
// A file whose name holds "refuse" makes it exit with 1, one that holds
// "accept" with 0, as a checker without windows would; one that holds
// "broken" gets a main window titled "Adobe Reader" and a small error box
// of the same title; one that holds "stubborn" gets the same, but its box
// ignores close requests; any other file a main window. It runs until its
// windows are closed or it is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

FILE* g_log = nullptr;

void Log(const std::string& line) {
    if (!g_log) return;
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

Window MakeWindow(Display* display, const std::string& title, int height) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 300, height, 0, 0, 0xffffff);
    XStoreName(display, window, title.c_str());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    char* hostList[] = {host};
    XTextProperty machine;
    if (XStringListToTextProperty(hostList, 1, &machine)) {
        XSetWMClientMachine(display, window, &machine);
        XFree(machine.value);
    }
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, KeyPressMask);
    XMapWindow(display, window);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* log = std::getenv("FAKE_READER_LOG")) g_log = std::fopen(log, "a");
    Log("pid " + std::to_string(getpid()));
    for (int i = 1; i < argc; ++i) Log(std::string("arg ") + argv[i]);
    const std::string file = argc > 1 ? argv[1] : "";
    if (file.find("refuse") != std::string::npos) return 1;
    if (file.find("accept") != std::string::npos) return 0;

    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const bool stubborn = file.find("stubborn") != std::string::npos;
    const bool broken = stubborn || file.find("broken") != std::string::npos;
    Window main = MakeWindow(display, broken ? "Adobe Reader" : file + " - Adobe Reader", 400);
    Window box = broken ? MakeWindow(display, "Adobe Reader", 150) : 0;
    XFlush(display);

    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    int open = broken ? 2 : 1;
    while (open > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const char* which = event.xany.window == box ? "box" : "main";
        if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Return) {
            Log(std::string("enter ") + which);
        } else if (event.type == ClientMessage && event.xclient.message_type == protocols) {
            Log(std::string("close ") + which);
            if (stubborn && event.xany.window == box) continue;
            Window& closed = event.xany.window == box ? box : main;
            if (closed == 0) continue;
            XDestroyWindow(display, closed);
            XFlush(display);
            closed = 0;
            --open;
        }
    }
    XCloseDisplay(display);
    return 0;
}
