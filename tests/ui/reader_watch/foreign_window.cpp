#include "tests/ui/reader_watch/foreign_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

ForeignWindow::ForeignWindow() : m_display(XOpenDisplay(nullptr)) {
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 40, 40, 300, 150, 0, 0, 0);
    XStoreName(m_display, m_window, "Adobe Reader");
    long pid = getpid();
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    Atom deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(m_display, m_window, &deleteWindow, 1);
    XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
}

ForeignWindow::~ForeignWindow() { XCloseDisplay(m_display); }

int ForeignWindow::EventsReceived() {
    XSync(m_display, False);
    int count = 0;
    XEvent event;
    while (XCheckWindowEvent(m_display, m_window, KeyPressMask | KeyReleaseMask | FocusChangeMask, &event)) ++count;
    while (XCheckTypedWindowEvent(m_display, m_window, ClientMessage, &event)) ++count;
    return count;
}
