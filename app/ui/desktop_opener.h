// Opening files and addresses from the windows. xdg-open may run the
// viewer itself and end only with it, so it is never waited for on the
// window thread: a timer asks how each opening ended, and one that opened
// nothing is told in a box over `parent` (or the main window when that has
// gone).
#pragma once

#include <wx/window.h>

#include <functional>
#include <string>

// Starts the opening; false when it is known at once that nothing opened
// the target (then told already). `ended`, when given, hears on the window
// thread whether it opened.
bool OpenFromWindow(wxWindow* parent, const std::string& target, std::function<void(bool opened)> ended = {});
