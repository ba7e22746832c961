// A static text that acts as a hyperlink: its colours, its address, and
// opening that address with the desktop (or the registered web browser).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // A click: opens the address; returns the result code (above 32 is
    // success) and marks the link visited on success.
    int OnClicked();

    // Opens an address; above 32 is success, otherwise a code for ReportError.
    static int GotoURL(const std::string& address);
    // The error box's text for a failed open.
    static std::string ErrorText(int code);
    // The fallback: the registered ".htm" command line split into a program
    // and its arguments, the "%1" part cut, the address added as one
    // argument. Empty when no command is registered.
    static std::vector<std::string> HtmlCommandFor(const std::string& address);
    static std::vector<std::string> SplitCommandLine(const std::string& commandLine);
};
