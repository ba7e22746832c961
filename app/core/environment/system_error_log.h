#pragma once
// The environment writer's log lines: standard error only (there is no
// debugger output to send them to, and standard output may carry a
// report). Lines carry no line end of their own; the system's error texts
// end with one.
#include "platform/win32_types.h"

// "Error - <context> : " and the system's text for the error code, cut to
// 259 characters.
void LogSystemError(const char* context, win32::DWORD error);

// Writes the text as it is; nothing for a null text.
void LogDebugText(const char* text);
