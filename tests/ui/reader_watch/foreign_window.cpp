/*
 * Puts up a window titled "Adobe Reader" that carries this process's own pid, and counts the keys,
 * focus changes and client messages that reach it. It has its own X connection, whose queue holds
 * the events until EventsReceived takes them out, so each call reports only what came since the
 * one before.
 */
#include "tests/ui/reader_watch/foreign_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr long kTouchMask = KeyPressMask | KeyReleaseMask | FocusChangeMask;

}  // namespace

ForeignWindow::ForeignWindow() : m_display(XOpenDisplay(nullptr)) {
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 40, 40, 300, 150, 0, 0, 0);
    XStoreName(m_display, m_window, "Adobe Reader");
    long pid = getpid();
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    Atom deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(m_display, m_window, &deleteWindow, 1);
    XSelectInput(m_display, m_window, kTouchMask | StructureNotifyMask);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
    // A window manager maps the window a moment after the request.
    XEvent event;
    // Waits at most 200 steps of 10 ms, about 2 seconds, then goes on even if no MapNotify came.
    for (int step = 0; step < 200 && !XCheckTypedWindowEvent(m_display, m_window, MapNotify, &event); ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        XSync(m_display, False);
    }
}

ForeignWindow::~ForeignWindow() { XCloseDisplay(m_display); }

ForeignWindow::Events ForeignWindow::EventsReceived() {
    XSync(m_display, False);
    Events events;
    XEvent event;
    // Client messages belong to no event mask, so this loop leaves them queued for the one by type
    // below.
    while (XCheckWindowEvent(m_display, m_window, kTouchMask, &event)) {
        if (event.type == FocusIn || event.type == FocusOut)
            ++events.focusChanges;
        else
            ++events.keys;
    }
    while (XCheckTypedWindowEvent(m_display, m_window, ClientMessage, &event)) ++events.messages;
    return events;
}
