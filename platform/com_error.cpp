/*
 * Turns HRESULT codes into readable messages. ComErrorText looks in a fixed table first, then
 * passes codes of the form 0x8007xxxx to Win32ErrorText by their low 16 bits, and returns null
 * when neither applies. _com_error::ErrorMessage builds on it: it strips the line end, makes up a
 * numbered text if nothing is left, and keeps the result in m_message.
 */
#include "platform/com_error.h"

#include <cstdio>

#include "platform/win32_error_text.h"

namespace win32 {

namespace {

struct ResultText {
    std::uint32_t code;
    const char* text;
};

constexpr ResultText kResultTexts[] = {
    {0x80004001, "Not implemented\r\n"},
    {0x80004002, "No such interface supported\r\n"},
    {0x80004003, "Invalid pointer\r\n"},
    {0x80004004, "Operation aborted\r\n"},
    {0x80004005, "Unspecified error\r\n"},
    {0x8000FFFF, "Catastrophic failure\r\n"},
    {0x8007000E, "Not enough memory resources are available to complete this operation.\r\n"},
    {0x8007007E, "The specified module could not be found.\r\n"},
    {0x80020001, "Unknown interface.\r\n"},
    {0x80020003, "Member not found.\r\n"},
    {0x80020004, "Parameter not found.\r\n"},
    {0x80020005, "Type mismatch.\r\n"},
    {0x80020006, "Unknown name.\r\n"},
    {0x80020007, "No named arguments.\r\n"},
    {0x80020008, "Bad variable type.\r\n"},
    {0x8002000B, "Invalid index.\r\n"},
    {0x8002000E, "Invalid number of parameters.\r\n"},
    {0x8002802B, "Element not found.\r\n"},
    {0x80040110, "Class does not support aggregation (or class object is remote)\r\n"},
    {0x80040111, "ClassFactory cannot supply requested class\r\n"},
    {0x80040154, "Class not registered\r\n"},
    {0x800401F0, "CoInitialize has not been called.\r\n"},
    {0x800401F8, "DLL for class not found\r\n"},
    {0x800401F9, "Error in the DLL\r\n"},
};

}  // namespace

const char* ComErrorText(HRESULT hr)
{
    const auto code = static_cast<std::uint32_t>(hr);
    // The table comes first, so 0x8007000E and 0x8007007E are answered here and do not reach
    // Win32ErrorText.
    for (const ResultText& entry : kResultTexts)
        if (entry.code == code)
            return entry.text;
    // Results that carry a Win32 error code take that code's text.
    if ((code & 0xFFFF0000u) == 0x80070000u)
        return Win32ErrorText(code & 0xFFFF);
    return nullptr;
}

const char* _com_error::ErrorMessage() const
{
    // The text is built once per object. The returned pointer refers to m_message, so it must not
    // outlive the object.
    if (!m_message.empty())
        return m_message.c_str();
    const auto code = static_cast<std::uint32_t>(m_hr);
    if (const char* text = ComErrorText(m_hr)) {
        m_message = text;
        while (!m_message.empty() && (m_message.back() == '\n' || m_message.back() == '\r'))
            m_message.pop_back();
    }
    if (m_message.empty()) {
        char text[64];
        // The number counts from 0x80040200: 0x80040201 gives #1 and 0x8004FFFF gives #65023. The
        // 0x800401xx codes of the table lie below this range.
        if (code >= 0x80040201u && code <= 0x8004FFFFu)
            std::snprintf(text, sizeof text, "IDispatch error #%d", static_cast<int>(code - 0x80040200u));
        else
            std::snprintf(text, sizeof text, "Unknown error 0x%0lX", static_cast<unsigned long>(code));
        m_message = text;
    }
    return m_message.c_str();
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

}  // namespace win32
