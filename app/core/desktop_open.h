// Opening a file or address with the desktop's own program, telling the
// user, with the name, when nothing opened it.
#pragma once

#include <string>

#include "platform/user_interface.h"

// The message for a target that could not be opened.
std::string CannotOpenText(const std::string& target);

// Opens the target; on failure says so in a message box. True when it opened.
bool OpenOrTell(UserInterface& ui, const std::string& target);
