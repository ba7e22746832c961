#include "platform/shell_open.h"

#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/registry_default_text.h"
#include "platform/spawn.h"

namespace {

// A local static is built on first use, so it is ready even for a call made during static
// initialization.
ShellOpener& StandIn() {
    static ShellOpener opener;
    return opener;
}

bool IsAddress(const std::string& target) {
    return target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescaped(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present: %20 gives 2 * 16 + 0 = 32, a space, while a % without two
        // hex digits after it is copied as it stands.
        int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            plain += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// What xdg-open's exit status means, as its manual gives it.
std::string FailureReason(const OpenOutcome& outcome) {
    if (outcome.kind == OpenOutcome::Missing)
        return "No program to open it was found: xdg-open is not installed.";
    switch (outcome.status) {
    case 2: return "xdg-open did not find it.";
    case 3: return "xdg-open found no program to open it with.";
    case 4: return "xdg-open could not open it: the program it started failed.";
    default: return "xdg-open could not open it (exit status " + std::to_string(outcome.status) + ").";
    }
}

}  // namespace

ShellOpening::ShellOpening(std::string target) : m_target(std::move(target)) {
    if (const ShellOpener& standIn = StandIn()) {
        Reaped(standIn(m_target) ? 0 : 1);
        return;
    }
    // xdg-open is started with an argument vector, never through a shell,
    // so the target is one argument whatever it holds.
    const int rc = SpawnProgram({"xdg-open", m_target}, m_pid);
    if (rc == 0) return;
    // There is no child and m_pid is 0, so the opening must count as ended; waitpid on 0 would
    // take any child of our process group.
    m_ended = true;
    m_outcome.kind = rc == ENOENT ? OpenOutcome::Missing : OpenOutcome::Failed;
    m_outcome.status = rc;
    if (!IsAddress(m_target)) return;
    std::vector<std::string> browser = RegisteredBrowserCommand(m_target);
    // A default outcome means Opened. Only the browser's start is known here, not how it ends.
    if (!browser.empty() && SpawnDetached(browser) == 0) m_outcome = OpenOutcome{};
}

ShellOpening::~ShellOpening() {
    if (m_ended) return;
    // The thread gets a copy of the pid because this object is gone before the child ends.
    const pid_t pid = m_pid;
    std::thread([pid] {
        int ignored = 0;
        WaitForProgram(pid, ignored);
    }).detach();
}

bool ShellOpening::Ended(OpenOutcome& outcome) {
    if (!m_ended) {
        int raw = 0;
        // Gives 0 while the child runs; that and EINTR leave the state for the next call.
        const pid_t done = waitpid(m_pid, &raw, WNOHANG);
        if (done == m_pid)
            Reaped(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
        else if (done < 0 && errno != EINTR)
            Reaped(128);  // lost: another waiter took it
    }
    outcome = m_outcome;
    return m_ended;
}

OpenOutcome ShellOpening::Wait() {
    if (!m_ended) {
        int status = 0;
        Reaped(WaitForProgram(m_pid, status) ? status : 128);
    }
    return m_outcome;
}

void ShellOpening::Reaped(int status) {
    m_ended = true;
    m_outcome.kind = status == 0 ? OpenOutcome::Opened : OpenOutcome::Failed;
    m_outcome.status = status;
}

std::string ReadableTarget(const std::string& target) {
    if (target.rfind("mailto:", 0) != 0) return target;
    // The cut comes before the decoding, so an escaped %3F in the address is not taken for the
    // start of the subject.
    return Unescaped(target.substr(0, target.find('?')));
}

std::string CannotOpenText(const std::vector<std::string>& targets, const OpenOutcome& outcome) {
    std::string text = "Unable to open:";
    for (const std::string& target : targets) text += (targets.size() == 1 ? " " : "\n") + ReadableTarget(target);
    return text + "\n\n" + FailureReason(outcome);
}

ShellOpener SetShellOpener(ShellOpener opener) {
    ShellOpener previous = std::move(StandIn());
    StandIn() = std::move(opener);
    return previous;
}

// Quotes group words and are dropped, with no escape for them. Setting inWord at a quote lets ""
// yield an empty word.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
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

std::vector<std::string> RegisteredBrowserCommand(const std::string& address) {
    std::string fileType, commandLine;
    if (!win32::ReadDefaultText(win32::HKEY_CLASSES_ROOT, ".htm", fileType) || fileType.empty()) return {};
    if (!win32::ReadDefaultText(win32::HKEY_CLASSES_ROOT, fileType + "\\shell\\open\\command", commandLine)) return {};
    // The quoted form is looked for first, since cutting at a bare %1 would leave its opening
    // quote behind as an extra empty word. Everything after the placeholder goes too: browser -n
    // "%1" -x becomes browser, -n and the address.
    size_t placeholder = commandLine.find("\"%1\"");
    if (placeholder == std::string::npos) placeholder = commandLine.find("%1");
    if (placeholder != std::string::npos) commandLine.erase(placeholder);
    std::vector<std::string> argv = SplitCommandLine(commandLine);
    if (argv.empty()) return {};
    argv.push_back(address);  // one argument, whatever it holds
    return argv;
}
