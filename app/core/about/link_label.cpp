/*
 * Opens a link's address and reports the outcome as a number, where a value above 32 means
 * success. GotoURL tries the desktop first and, if that fails, starts the program registered for
 * .htm files, whose command HtmlCommandFor looks up and SplitCommandLine cuts into arguments.
 * OnClicked keeps the outcome as the visited state, and ErrorText puts a failure number into
 * words.
 */
#include "app/core/about/link_label.h"

#include <cerrno>

#include "platform/registry_default_text.h"
#include "platform/shell_open.h"
#include "platform/spawn.h"

namespace {

constexpr int kOpened = 42;              // any code above 32 means success
constexpr int kNoAssociation = 31;       // what the shell answers when nothing opens the address
constexpr int kFileNotFound = 2;

}  // namespace

// The visited state follows the latest click, so a failed one also clears an earlier success.
int CLinkLabel::OnClicked() {
    int result = GotoURL(m_strAddress);
    m_bVisited = result > 32;
    return result;
}

// Cuts at blanks and tabs outside quotes and drops the quotes themselves: "C:\My Apps\b.exe" -n in
// quotes as shown gives C:\My Apps\b.exe and -n. A backslash is an ordinary character here.
std::vector<std::string> CLinkLabel::SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" yields an empty argument instead of vanishing.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Goes from .htm to its file type and from there to that type's open command; an empty result
// means that no command was found.
std::vector<std::string> CLinkLabel::HtmlCommandFor(const std::string& address) {
    std::string fileType, commandLine;
    if (!win32::ReadDefaultText(win32::HKEY_CLASSES_ROOT, ".htm", fileType) || fileType.empty()) return {};
    if (!win32::ReadDefaultText(win32::HKEY_CLASSES_ROOT, fileType + "\\shell\\open\\command", commandLine)) return {};
    // The quoted form is looked for first so that its opening quote goes too; left behind, it
    // would become an extra empty argument. Whatever follows the placeholder is cut off as well.
    size_t placeholder = commandLine.find("\"%1\"");
    if (placeholder == std::string::npos) placeholder = commandLine.find("%1");
    if (placeholder != std::string::npos) commandLine.erase(placeholder);
    std::vector<std::string> argv = SplitCommandLine(commandLine);
    if (argv.empty()) return {};
    argv.push_back(address);  // one argument, whatever it holds
    return argv;
}

int CLinkLabel::GotoURL(const std::string& address) {
    if (ShellOpen(address)) return kOpened;
    std::vector<std::string> argv = HtmlCommandFor(address);
    if (argv.empty()) return kNoAssociation;
    const int rc = SpawnDetached(argv);
    // Only a missing program gets a code of its own; other start failures are reported as 31.
    if (rc != 0) return rc == ENOENT ? kFileNotFound : kNoAssociation;
    return kOpened;  // the browser runs on; it is reaped when it ends
}

// Takes more codes than GotoURL returns, which are 2, 31 and 42; a code without a text is shown by
// its number.
std::string CLinkLabel::ErrorText(int code) {
    const char* text = nullptr;
    switch (code) {
    case 0: text = "The operating system is out\nof memory or resources."; break;
    case 2: text = "The specified file was not found."; break;
    case 3: text = "The specified path was not found."; break;
    case 5: text = "The operating system denied\naccess to the specified file."; break;
    case 8: text = "There was not enough memory to complete the operation."; break;
    case 11: text = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: text = "A sharing violation occurred. "; break;
    case 27: text = "The filename association is\nincomplete or invalid."; break;
    case 28: text = "The DDE transaction could not\nbe completed because the request timed out."; break;
    case 29: text = "The DDE transaction failed."; break;
    case 30:
        text = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
        break;
    case 31: text = "There is no application associated\nwith the given filename extension."; break;
    case 32: text = "The specified dynamic-link library was not found."; break;
    default: break;
    }
    std::string message = "Unable to open hyperlink:\n\n";
    if (text) return message + text;
    return message + "Unknown Error (" + std::to_string(code) + ") occurred.";
}
