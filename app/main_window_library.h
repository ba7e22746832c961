// The windows live in a library of their own, loaded only when a display is
// named, so that a run without one never loads the window toolkit.
#pragma once

// Runs the main window from that library. Returns false when the library
// cannot be loaded or the window system cannot be started, so that the
// caller runs without a display.
bool RunMainWindowLibrary(int argc, char** argv, int& result);
