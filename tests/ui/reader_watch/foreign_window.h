#pragma once
// A window of this test process titled like a reader's box: another
// program's window, which the watch must neither see nor touch.
#include "platform/process_group_windows.h"

class ForeignWindow {
public:
    // Returns once the window is shown (by the window manager, when one runs).
    ForeignWindow();
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    WindowId Id() const { return m_window; }

    struct Events {
        int keys = 0;
        int messages = 0;  // close requests come as client messages
        int focusChanges = 0;  // a window manager also moves the focus itself
    };
    // What reached the window since it was made.
    Events EventsReceived();

private:
    struct _XDisplay* m_display;
    WindowId m_window = 0;
};
