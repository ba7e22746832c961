#include "app/core/validation/reader_validation.h"

#include <time.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/core/tallyleaf_core.h"
#include "platform/process_group.h"
#include "platform/user_interface.h"

namespace {

constexpr int kMaxPolls = 99;
constexpr int kPollsAfterErrorBox = 90;
constexpr int kPollsToQuit = 10;
constexpr long kPollNanoseconds = 100L * 1000 * 1000;
// An error box is lower than this; the reader's main window is not.
constexpr int kErrorBoxHeight = 220;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// One run of the reader on one file: its process group and its windows.
class ReaderValidation::Session {
public:
    explicit Session(ReaderValidation& owner) : m_owner(owner) {}

    int Run(const std::string& readerPath, const std::string& path) {
        if (!LaunchReader(readerPath, path)) return -1;
        m_windows = m_owner.m_openWindows(m_reader.Id());

        // Wait for the reader's window (a checker without windows may
        // answer by its exit status meanwhile).
        for (int polls = 0; polls < kMaxPolls && !IsReaderWindowOpen(); ++polls) {
            if (m_reader.HasExited(m_status) || m_owner.m_stopRequested()) break;
            Poll();
        }
        int valid = Refused() ? 0 : 1;
        // Watch while the reader shows a window; after an error box a few
        // polls more let it settle.
        int polls = 0;
        while (!Refused() && polls < kMaxPolls && IsReaderWindowOpen() && !m_owner.m_stopRequested()) {
            Poll();
            if (CheckReaderErrorBox()) {
                valid = 0;
                // Never back: a box that stays open would keep the watch
                // going for ever.
                polls = std::max(polls, kPollsAfterErrorBox);
            }
            if (Refused()) valid = 0;
            ++polls;
        }
        // A reader whose windows were closed gets a moment to quit by
        // itself before its group is ended.
        if (CloseReaderWindows() > 0) {
            for (int polls = 0; polls < kPollsToQuit && !m_reader.HasExited(m_status) && !m_owner.m_stopRequested();
                 ++polls)
                Poll();
        }
        m_reader.End();
        return valid;
    }

private:
    bool LaunchReader(const std::string& readerPath, const std::string& path) {
        m_owner.m_ui.PumpMessages();
        return m_reader.Start({readerPath, path});
    }

    bool Refused() { return m_reader.HasExited(m_status) && m_status != 0; }

    void Poll() {
        m_owner.m_ui.PumpMessages();
        timespec step{0, kPollNanoseconds};
        nanosleep(&step, nullptr);
    }

    bool IsReaderWindowOpen() {
        for (const TopLevelWindow& window : m_windows->Windows())
            if (Contains(window.title, "Reader")) return true;
        return false;
    }

    int CloseReaderWindows() {
        int closed = 0;
        for (const TopLevelWindow& window : m_windows->Windows()) {
            if (Contains(window.title, "Acrobat") || Contains(window.title, "Adobe Reader")) {
                m_windows->Close(window.id);
                ++closed;
            }
        }
        return closed;
    }

    bool CheckReaderErrorBox() {
        for (const TopLevelWindow& window : m_windows->Windows()) {
            if (window.title != "Acrobat Reader" && window.title != "Adobe Reader") continue;
            if (window.height >= kErrorBoxHeight) continue;
            if (window.title == "Adobe Reader") DismissReaderErrorBox(window.id);
            if (m_windows->IsWindow(window.id)) m_windows->Close(window.id);
            return true;
        }
        return false;
    }

    // Enter goes to the box itself, never to whatever has the focus.
    void DismissReaderErrorBox(WindowId box) {
        m_windows->Activate(box);
        m_windows->PressEnter(box);
    }

    ReaderValidation& m_owner;
    ProcessGroup m_reader;
    std::unique_ptr<ProcessGroupWindows> m_windows;
    int m_status = 0;
};

ReaderValidation::ReaderValidation(UserInterface& ui, WindowsOpener openWindows, std::function<bool()> stopRequested)
    : m_ui(ui), m_openWindows(std::move(openWindows)), m_stopRequested(std::move(stopRequested)) {}

int ReaderValidation::Validate(const std::string& readerPath, const std::string& path) {
    Session session(*this);
    return session.Run(readerPath, path);
}

int CTallyleafCore::ValidateWithReader(const std::string& path) {
    ReaderValidation validation(m_ui, OpenProcessGroupWindows, [this] { return ExitRequested(); });
    const std::string& reader = m_optionsDlg.m_strAcrobatPath;
    int valid = validation.Validate(reader, path);
    // The file still counts as valid; the user learns, once a run, that
    // nothing was checked.
    if (valid < 0 && !m_bReaderFaultTold) {
        m_bReaderFaultTold = true;
        m_ui.MessageBox("The PDF reader program \"" + reader +
                            "\" could not be started, so the files of this count are not validated.",
                        "Validate PDF files integrity", MB_OK | MB_ICONWARNING);
    }
    return valid;
}
