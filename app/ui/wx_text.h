// Texts cross between the core (bytes, UTF-8 where they are text) and wx.
#pragma once

#include <wx/string.h>

#include <string>

// Bytes that are not valid UTF-8 (file names from other systems) are shown
// as Latin-1 rather than dropped.
inline wxString ToWx(const std::string& bytes) {
    wxString s = wxString::FromUTF8(bytes.data(), bytes.size());
    if (s.empty() && !bytes.empty()) s = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return s;
}

inline std::string FromWx(const wxString& s) {
    const wxScopedCharBuffer utf8 = s.utf8_str();
    return std::string(utf8.data(), utf8.length());
}
