#include "platform/console_user_interface.h"

#include <cstdio>

int UnattendedMessageBox(const std::string& text, const std::string& caption, unsigned style) {
    std::fprintf(stderr, "%s: %s\n", caption.empty() ? "Tallyleaf" : caption.c_str(), text.c_str());
    // Nobody can answer: a question goes the way that changes nothing
    // beyond what the run was started to do. The program's one three-way
    // question asks whether to count again what was counted before; a run
    // whose words ask for a count means yes.
    switch (style & 0xF) {
    case MB_YESNO: return IDNO;
    case MB_YESNOCANCEL: return IDYES;
    case MB_OKCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}
