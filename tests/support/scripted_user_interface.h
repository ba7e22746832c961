// A user interface for tests: answers come from queues the test fills,
// dialogs run against in-memory controls, and everything shown is recorded.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/user_interface.h"

// The controls of a dialog run by a test.
class ScriptedDialog : public DialogControls {
public:
    explicit ScriptedDialog(DialogLogic& logic) : m_logic(logic) {}

    // What the test does in the dialog.
    void Type(int id, const std::string& text) {
        // Stored before the logic is told, so that a handler reading the item back gets the new
        // text. SetItemText stores without telling, so logic that writes a text from its handler
        // does not call itself again.
        m_texts[id] = text;
        m_logic.OnTextChanged(*this, id);
    }
    // Sends the command alone: a check box keeps its state here, and Check is the call that
    // changes it.
    void Click(int id) { m_logic.OnCommand(*this, id); }
    void Check(int id, bool on) {
        m_checks[id] = on;
        m_logic.OnCommand(*this, id);
    }
    bool PressEnter(bool ctrl = false) {
        // True means the logic took the key itself. Otherwise the key acts as the OK button and
        // the result is false, even if that command ended the dialog.
        if (m_logic.OnEnterKey(*this, ctrl)) return true;
        m_logic.OnCommand(*this, IDOK);
        return false;
    }
    bool PressEscape() {
        if (m_logic.OnEscapeKey(*this)) return true;
        m_logic.OnCommand(*this, IDCANCEL);
        return false;
    }
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }
    // Only disabled ids are kept, so a control nobody has touched counts as enabled.
    bool IsEnabled(int id) const { return !m_disabled.count(id); }
    const std::vector<std::string>& ListItems(int id) { return m_lists[id]; }
    // Popup menus answer from this queue (0 when empty).
    std::deque<int> popupAnswers;

    // An id without a text yet reads as empty, and the lookup adds an entry for it.
    std::string GetItemText(int id) override { return m_texts[id]; }
    void SetItemText(int id, const std::string& text) override { m_texts[id] = text; }
    bool IsChecked(int id) override { return m_checks[id]; }
    void SetChecked(int id, bool checked) override { m_checks[id] = checked; }
    void EnableItem(int id, bool enable) override {
        if (enable)
            m_disabled.erase(id);
        else
            m_disabled.insert(id);
    }
    void ShowItem(int, bool) override {}
    void SetFocus(int) override {}
    void SetListItems(int id, const std::vector<std::string>& items) override { m_lists[id] = items; }
    int GetListSelection(int id) override { return m_selection.count(id) ? m_selection[id] : -1; }
    void SetListSelection(int id, int index) override { m_selection[id] = index; }
    // The selection of an edit box, in bytes; without one the caret is at
    // the end of its text.
    void Select(int id, size_t start, size_t end) { m_selections[id] = {start, end}; }
    void ReplaceSelection(int id, const std::string& text) override {
        std::string& current = m_texts[id];
        auto it = m_selections.find(id);
        size_t s = current.size(), e = current.size();
        // The recorded range may be older than the text, so both ends are cut to its present
        // length, and an end before the start is raised to the start. With "abcdef" and 2 to 4
        // selected, replacing by "X" gives "abXef" and puts the caret at 3.
        if (it != m_selections.end()) {
            s = std::min(it->second.first, current.size());
            e = std::min(std::max(it->second.second, s), current.size());
        }
        current = current.substr(0, s) + text + current.substr(e);
        // The selection collapses behind the inserted text, so a second replacement lands after
        // the first instead of overwriting it.
        m_selections[id] = {s + text.size(), s + text.size()};
    }
    std::pair<size_t, size_t> Selection(int id) {
        auto it = m_selections.find(id);
        // Without a recorded selection the caret follows the end of the text as it grows. A
        // recorded one is returned as stored, not cut to the text's length.
        return it == m_selections.end() ? std::make_pair(m_texts[id].size(), m_texts[id].size()) : it->second;
    }
    // Records the end as it is now; text set later does not move it.
    void SetCaretToEnd(int id) override { m_selections[id] = {m_texts[id].size(), m_texts[id].size()}; }
    int TrackPopupMenu(int, int) override {
        if (popupAnswers.empty()) return 0;
        int a = popupAnswers.front();
        popupAnswers.pop_front();
        return a;
    }
    void EndDialog(int result) override {
        // Only notes the end: the test's action keeps running, and a later call replaces the
        // result. RunModal looks at both once the action returns.
        m_ended = true;
        m_result = result;
    }
    void SetCaption(const std::string& text) override { caption = text; }
    std::string caption;

private:
    // Borrowed from the caller of RunModal, and must outlive this dialog.
    DialogLogic& m_logic;
    std::map<int, std::string> m_texts;
    std::map<int, bool> m_checks;
    std::set<int> m_disabled;
    std::map<int, std::vector<std::string>> m_lists;
    std::map<int, int> m_selection;
    std::map<int, std::pair<size_t, size_t>> m_selections;
    bool m_ended = false;
    int m_result = IDCANCEL;
};

class ScriptedUserInterface : public UserInterface {
public:
    struct Message {
        std::string text, caption;
        unsigned style;
    };
    struct Modeless : ModelessDialog {
        int templateId = 0;
        std::map<int, std::string> texts;
        bool hidden = false;
        // The handler given to CreateModeless; a test calls it with a command id to act as the
        // user of that window.
        std::function<void(int)> onCommand;
        void SetItemText(int id, const std::string& text) override { texts[id] = text; }
        void Hide() override { hidden = true; }
    };

    std::vector<Message> messages;
    std::deque<int> answers;               // message box answers; IDOK/IDNO... when empty
    std::deque<std::string> openAnswers;   // chosen files; "" = cancel
    std::deque<std::string> saveAnswers;
    // Per template id: what the test does in that dialog. Without one the
    // dialog is cancelled.
    std::map<int, std::function<void(ScriptedDialog&)>> dialogActions;
    std::vector<int> dialogsRun;
    // Not owned: the caller of CreateModeless holds each window, whose destructor takes it off
    // this list. A pointer kept from here is dangling after that.
    std::vector<Modeless*> modeless;       // live modeless windows
    std::function<void()> onPump;          // runs at every pump
    int pumps = 0;
    std::string totalsTip, title;
    bool ended = false;
    int endResult = 0;
    bool hasWindows = true;  // false: a run without a display

    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override {
        messages.push_back({text, caption, style});
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        // The low four bits carry the set of buttons, so icon flags do not matter. Without a
        // queued answer a yes/no box gets No, a plain OK box gets OK, and the rest get Cancel.
        unsigned kind = style & 0xF;
        return kind == MB_YESNO ? IDNO : (kind == MB_OK ? IDOK : IDCANCEL);
    }
    struct FileRequest {
        std::string title, filter, defaultExt, path;
    };
    std::vector<FileRequest> openRequests;  // what each open dialog was given
    bool ChooseOpenFile(const std::string& title, const std::string& filter, const std::string& defaultExt,
                        std::string& path) override {
        // Recorded before Take overwrites path, so the test sees what the caller proposed.
        openRequests.push_back({title, filter, defaultExt, path});
        return Take(openAnswers, path);
    }
    bool ChooseSaveFile(const std::string&, const std::string&, const std::string&, std::string& path) override {
        return Take(saveAnswers, path);
    }
    // Runs the whole dialog within this call: the logic fills the controls, then the test's action
    // for that template works on them. The action runs even if the logic ended the dialog while
    // initialising.
    int RunModal(DialogLogic& logic) override {
        dialogsRun.push_back(logic.TemplateId());
        ScriptedDialog dialog(logic);
        logic.OnInitDialog(dialog);
        auto it = dialogActions.find(logic.TemplateId());
        if (it != dialogActions.end()) it->second(dialog);
        // A dialog the action left open is cancelled through the logic, so its own cancel handling
        // runs. If the logic still does not end it, the result is IDCANCEL anyway.
        if (!dialog.Ended()) logic.OnCommand(dialog, IDCANCEL);
        return dialog.Ended() ? dialog.Result() : IDCANCEL;
    }
    std::unique_ptr<ModelessDialog> CreateModeless(int templateId, std::function<void(int)> onCommand) override {
        auto window = std::make_unique<TrackedModeless>(*this);
        window->templateId = templateId;
        window->onCommand = std::move(onCommand);
        modeless.push_back(window.get());
        return window;
    }
    void PumpMessages() override {
        ++pumps;
        // Called after the count goes up, so the callback finds its own pump included: 1 on the
        // first.
        if (onPump) onPump();
    }
    void UpdateMainWindow() override {}
    void SetTotalsTooltip(const std::string& text) override { totalsTip = text; }
    void SetTitle(const std::string& text) override { title = text; }
    void EndMainWindow(int result) override {
        ended = true;
        endResult = result;
    }
    bool HasWindows() const override { return hasWindows; }

private:
    struct TrackedModeless : Modeless {
        explicit TrackedModeless(ScriptedUserInterface& ui) : owner(ui) {}
        // Needs the interface alive, so windows must be destroyed before it.
        ~TrackedModeless() override {
            for (auto it = owner.modeless.begin(); it != owner.modeless.end(); ++it)
                if (*it == this) {
                    owner.modeless.erase(it);
                    // Erasing invalidates the iterator, so the loop must stop here.
                    break;
                }
        }
        ScriptedUserInterface& owner;
    };
    // With "a.pdf" and "" queued, the first call gives "a.pdf" and true, and the second empties
    // path and gives false. A third finds the queue empty and gives false with path left as it
    // was.
    static bool Take(std::deque<std::string>& queue, std::string& path) {
        if (queue.empty()) return false;
        path = queue.front();
        queue.pop_front();
        return !path.empty();
    }
};
