// Texts cross between the core (bytes, UTF-8 where they are text) and wx.
#pragma once

#include <wx/string.h>

#include <cstdio>
#include <string>

// Bytes that are not valid UTF-8 (a file name from another system) are
// shown as \xNN, each such byte, and the valid text around them as it is:
// never dropped, never a blank.
inline wxString ToWx(const std::string& bytes) {
    wxString s = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!s.empty() || bytes.empty()) return s;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = p[i];
        std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A sequence counts only when wx takes it whole (no overlong forms,
        // no surrogates, nothing past U+10FFFF).
        wxString piece;
        if (length > 0 && i + length <= n) piece = wxString::FromUTF8(bytes.data() + i, length);
        if (!piece.empty()) {
            s += piece;
            i += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            s += escaped;
            ++i;
        }
    }
    return s;
}

inline std::string FromWx(const wxString& s) {
    const wxScopedCharBuffer utf8 = s.utf8_str();
    return std::string(utf8.data(), utf8.length());
}
