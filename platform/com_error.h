#pragma once
// The error that failed component calls raise, with the system's text for
// its result code.
#include <string>

#include "platform/com_types.h"

namespace win32 {

class _com_error {
public:
    explicit _com_error(HRESULT hr) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }
    // The system's message without its line end; else "IDispatch error #n"
    // for the codes of interface-defined errors; else "Unknown error 0x...".
    const char* ErrorMessage() const;

private:
    HRESULT m_hr;
    mutable std::string m_message;
};

// Throws _com_error(hr).
[[noreturn]] void _com_issue_error(HRESULT hr);

// The system's message text for hr, ending with a line end; null when the
// system has none.
const char* ComErrorText(HRESULT hr);

}  // namespace win32
