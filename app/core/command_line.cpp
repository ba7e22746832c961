// Acting on the words of the command line, in their order.
#include "app/core/command_words.h"
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::ProcessCommandLine() {
    for (int i = 1; i < g_commandWordCount && !m_bEnded; ++i) {
        const std::string& word = g_commandWords[static_cast<size_t>(i)];
        if (word == "-q") OnCloseButton();
    }
}
