#pragma once
// A window of this test process titled like a reader's box: another
// program's window, which the watch must neither see nor touch.
#include "platform/process_group_windows.h"

class ForeignWindow {
public:
    ForeignWindow();
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    WindowId Id() const { return m_window; }
    // Close requests, keys and focus changes that reached the window.
    int EventsReceived();

private:
    struct _XDisplay* m_display;
    WindowId m_window = 0;
};
