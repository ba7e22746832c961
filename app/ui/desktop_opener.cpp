/*
 * Starts openings through the desktop and reports the ones that fail, without holding up the
 * window thread. OpenFromWindow asks a new opening once for its outcome; one still running moves
 * into OpeningWatch, a single timer that polls its list until the list is empty. Both paths end
 * alike: a failure is shown in a message box first, then the callback hears whether the target
 * opened.
 */
#include "app/ui/desktop_opener.h"

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/ui/message_box.h"
#include "app/ui/wx_text.h"
#include "platform/shell_open.h"

namespace {

struct Opening {
    std::unique_ptr<ShellOpening> opener;
    // Turns null when the window is destroyed, so Tell falls back to the top window instead of
    // using a dangling pointer.
    wxWeakRef<wxWindow> parent;
    std::function<void(bool)> ended;
    OpenOutcome outcome;
};

void Tell(wxWindow* parent, const std::vector<std::string>& targets, const OpenOutcome& outcome) {
    if (!parent) parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    ShowMessageBox(parent, ToWx(CannotOpenText(targets, outcome)), "Tallyleaf", wxOK | wxICON_EXCLAMATION);
}

// The openings under way, looked at while there are any.
class OpeningWatch : public wxTimer {
public:
    static OpeningWatch& Get() {
        // Never destroyed: openers may run on past the windows.
        static auto* watch = new OpeningWatch;
        return *watch;
    }

    void Add(Opening opening) {
        m_running.push_back(std::move(opening));
        if (!IsRunning()) Start(kLookMilliseconds);
    }

    void Notify() override {
        if (m_telling) return;  // a box is up: the rest wait for it
        std::vector<Opening> ended;
        for (auto it = m_running.begin(); it != m_running.end();) {
            if (it->opener->Ended(it->outcome)) {
                ended.push_back(std::move(*it));
                it = m_running.erase(it);
            } else {
                ++it;
            }
        }
        // Stopped before any box or callback runs, so an opening added from there finds the timer
        // idle and starts it again.
        if (m_running.empty()) Stop();
        m_telling = true;
        TellFailures(ended);
        m_telling = false;
        for (Opening& opening : ended)
            if (opening.ended) opening.ended(opening.outcome.kind == OpenOutcome::Opened);
    }

private:
    static constexpr int kLookMilliseconds = 100;

    // Openings that ended alike together, such as several rows opened at
    // once, are told in one box.
    static void TellFailures(const std::vector<Opening>& ended) {
        // With outcomes A, B, A the first box names targets 0 and 2 and the second names target 1;
        // the mark keeps target 2 from getting a box of its own.
        std::vector<bool> told(ended.size());
        for (size_t i = 0; i < ended.size(); ++i) {
            const OpenOutcome& outcome = ended[i].outcome;
            if (told[i] || outcome.kind == OpenOutcome::Opened) continue;
            std::vector<std::string> targets;
            for (size_t j = i; j < ended.size(); ++j) {
                const OpenOutcome& other = ended[j].outcome;
                if (told[j] || other.kind != outcome.kind || other.status != outcome.status) continue;
                targets.push_back(ended[j].opener->Target());
                told[j] = true;
            }
            Tell(ended[i].parent.get(), targets, outcome);
        }
    }

    std::vector<Opening> m_running;
    bool m_telling = false;
};

}  // namespace

bool OpenFromWindow(wxWindow* parent, const std::string& target, std::function<void(bool opened)> ended) {
    Opening opening{std::make_unique<ShellOpening>(target), parent, std::move(ended), {}};
    if (!opening.opener->Ended(opening.outcome)) {
        OpeningWatch::Get().Add(std::move(opening));
        return true;
    }
    const bool opened = opening.outcome.kind == OpenOutcome::Opened;
    if (!opened) Tell(parent, {target}, opening.outcome);
    // On this path the callback runs before OpenFromWindow returns, so the caller must be ready
    // for it by then.
    if (opening.ended) opening.ended(opened);
    return opened;
}
