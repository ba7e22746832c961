// Runs the main window over the core. Returns false when the window system
// cannot be started, so that the caller runs without a display.
#pragma once

bool RunMainWindow(int argc, char** argv, int& result);
