// The one seam through which the program's core talks to a person: message
// boxes, choosers, dialogs run from templates, modeless progress windows,
// the event pump and the main window's few outputs. The window build, the
// console build (no display) and the tests each supply one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell_open.h"

// Message box styles and answers, numbered as the program has always used
// them so that Parts of the code can compare results directly.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum MessageBoxAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// What a dialog's logic may do with the controls of its window.
class DialogControls {
public:
    virtual ~DialogControls() = default;
    virtual std::string GetItemText(int id) = 0;
    virtual void SetItemText(int id, const std::string& text) = 0;
    virtual bool IsChecked(int id) = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    virtual void ShowItem(int id, bool show) = 0;
    virtual void SetFocus(int id) = 0;
    // Combo boxes and list boxes.
    virtual void SetListItems(int id, const std::vector<std::string>& items) = 0;
    virtual int GetListSelection(int id) = 0;  // -1 when none
    virtual void SetListSelection(int id, int index) = 0;
    // Edit boxes: replace the selection (or insert at the caret), leaving
    // the caret after the new text.
    virtual void ReplaceSelection(int id, const std::string& text) = 0;
    // Puts the caret at the end of an edit box's text and scrolls to it.
    virtual void SetCaretToEnd(int /*id*/) {}
    // Shows a pop-up menu of the deliverable's resources under a control;
    // returns the chosen command id or 0.
    virtual int TrackPopupMenu(int menuId, int underControlId) = 0;
    virtual void EndDialog(int result) = 0;
    // The address a link control opens when clicked.
    virtual void SetLinkAddress(int /*id*/, const std::string& /*address*/) {}
    // Timers of the dialog's window; they arrive at DialogLogic::OnTimer.
    virtual void SetTimer(int /*timerId*/, int /*milliseconds*/) {}
    virtual void KillTimer(int /*timerId*/) {}
    // The window's caption, where the template leaves it to the logic.
    virtual void SetCaption(const std::string& /*caption*/) {}
};

// The behaviour of one dialog; the window layer builds the window from the
// template and forwards what happens in it.
class DialogLogic {
public:
    virtual ~DialogLogic() = default;
    virtual int TemplateId() const = 0;
    virtual void OnInitDialog(DialogControls&) {}
    // A button, check box, radio button or menu command. IDOK and IDCANCEL
    // arrive here too; the default ends the dialog with them.
    virtual void OnCommand(DialogControls& dlg, int id) {
        if (id == IDOK || id == IDCANCEL) dlg.EndDialog(id);
    }
    // The text of an edit or combo box changed, or the selected folder of a
    // folder tree (its item text is the folder's path).
    virtual void OnTextChanged(DialogControls&, int /*id*/) {}
    // Enter and Esc: return true when the key was taken (and should not
    // reach the default OK/Cancel handling).
    virtual bool OnEnterKey(DialogControls&, bool /*ctrl*/) { return false; }
    virtual bool OnEscapeKey(DialogControls&) { return false; }
    virtual void OnTimer(DialogControls&, int /*timerId*/) {}
};

// A modeless window built from a template, such as the progress windows
// with their Stop buttons.
class ModelessDialog {
public:
    virtual ~ModelessDialog() = default;
    virtual void SetItemText(int id, const std::string& text) = 0;
    virtual void Hide() = 0;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Message boxes: returns one of MessageBoxAnswer.
    virtual int MessageBox(const std::string& text, const std::string& caption,
                           unsigned style) = 0;

    // File choosers: filters as "Text (*.txt)|*.txt|All (*)|*". Return
    // false on cancel.
    virtual bool ChooseOpenFile(const std::string& title, const std::string& filter,
                                const std::string& defaultExt, std::string& path) = 0;
    virtual bool ChooseSaveFile(const std::string& title, const std::string& filter,
                                const std::string& defaultExt, std::string& path) = 0;

    // Runs a dialog modally and returns its result.
    virtual int RunModal(DialogLogic& logic) = 0;

    // Creates a modeless dialog; commands of its buttons go to onCommand.
    // Returns null where no window can be shown.
    virtual std::unique_ptr<ModelessDialog> CreateModeless(int templateId,
                                                           std::function<void(int)> onCommand) = 0;

    // Lets waiting events through between the steps of a long operation.
    virtual void PumpMessages() = 0;

    // The main window's outputs: put the items and pages counts to their
    // boxes and repaint, set the totals tooltip, set the title.
    virtual void UpdateMainWindow() = 0;
    virtual void SetTotalsTooltip(const std::string& text) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The file list gets its columns; a start-up cut short never asks.
    virtual void SetUpListColumns() {}
    // The program's main window ends with this result (ignored where no
    // window waits).
    virtual void EndMainWindow(int /*result*/) {}

    // True when windows are shown to a person.
    virtual bool HasWindows() const = 0;

    // Opens a file or address with the desktop's own program. When nothing
    // opened it the user is told, with its name; false when that is known
    // by the time this returns. Without a window there is nothing that
    // waiting could hold.
    virtual bool OpenWithDesktop(const std::string& target) {
        const OpenOutcome outcome = ShellOpening(target).Wait();
        if (outcome.kind == OpenOutcome::Opened) return true;
        MessageBox(CannotOpenText({target}, outcome), "Tallyleaf", MB_OK | MB_ICONWARNING);
        return false;
    }
};
