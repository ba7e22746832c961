/*
 * Joins a caller's context with the system's text for an error code and sends the line to standard
 * error.
 */
#include "app/core/environment/system_error_log.h"

#include <cstdio>
#include <string>

#include "platform/win32_error_text.h"

namespace {

constexpr std::size_t kMaxLogLine = 259;

}  // namespace

void LogSystemError(const char* context, win32::DWORD error)
{
    std::string line = "Error - " + std::string(context ? context : "") + " : ";
    if (const char* text = win32::Win32ErrorText(error))
        line += text;
    else
        line += "Unknown error " + std::to_string(error) + "\n";
    // The cut comes last, so a long context can push out the error text and its line end.
    if (line.size() > kMaxLogLine)
        line.resize(kMaxLogLine);
    LogDebugText(line.c_str());
}

void LogDebugText(const char* text)
{
    if (!text)
        return;
    std::fputs(text, stderr);
}
