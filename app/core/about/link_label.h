// A static text that acts as a hyperlink: its colours and its address.
// Following it opens the address with the desktop (or the registered web
// browser); the window side does that and tells a failure.
#pragma once

#include <cstdint>
#include <string>

struct LinkColour {
    std::uint8_t r, g, b;
};

class CLinkLabel {
public:
    LinkColour m_crLink{100, 10, 14};
    LinkColour m_crVisited{200, 200, 200};
    LinkColour m_crHover{0, 120, 215};  // the window layer sets the system's highlight colour
    bool m_bHover = false;
    bool m_bVisited = false;
    bool m_bUnderline = true;
    bool m_bFitToText = true;
    std::string m_strAddress;

    void SetURL(const std::string& address) { m_strAddress = address; }
    void SetUnderline(bool underline) { m_bUnderline = underline; }
    void SetVisited(bool visited) { m_bVisited = visited; }
    LinkColour TextColour() const { return m_bHover ? m_crHover : m_bVisited ? m_crVisited : m_crLink; }
};
