#include "app/core/desktop_open.h"

#include "platform/shell_open.h"

std::string CannotOpenText(const std::string& target) {
    // A plain desktop may have no opener at all (xdg-open is not installed
    // everywhere); the user is told what was not opened.
    return "Unable to open: " + target + "\n\nNo program to open it was found (xdg-open is missing or failed).";
}

bool OpenOrTell(UserInterface& ui, const std::string& target) {
    if (ShellOpen(target)) return true;
    ui.MessageBox(CannotOpenText(target), "Tallyleaf", MB_OK | MB_ICONWARNING);
    return false;
}
