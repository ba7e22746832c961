#pragma once
// The Win32 error code that stands for a failed file call's errno.
#include "platform/win32_types.h"

namespace win32 {

// otherwise: the code for an errno with no closer match.
LONG Win32ErrorFromErrno(int error, LONG otherwise);

}  // namespace win32
