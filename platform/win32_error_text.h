#pragma once
// The system's message text for a Win32 error code, as the platform's
// message formatter gives it (ending with a line end); null when unknown.
#include "platform/win32_types.h"

namespace win32 {

const char* Win32ErrorText(DWORD code);

}  // namespace win32
