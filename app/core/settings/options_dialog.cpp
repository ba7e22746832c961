// The Options dialog: the settings' controls, Save/Exit, Cancel and the
// Browse buttons.
#include <string>
#include <vector>

#include "app/core/count/gray_analysis_entry.h"
#include "app/core/list/folder_chooser.h"
#include "app/core/list/integer_text.h"
#include "app/core/settings/line_break.h"
#include "app/core/settings/options_dlg.h"
#include "platform/user_interface.h"
#include "resources/tallyleaf_ids.h"

namespace {

class COptionsDlgLogic : public DialogLogic {
public:
    COptionsDlgLogic(COptionsDlg& options, UserInterface& ui) : m_options(options), m_ui(ui) {
        using namespace ids;
        COptionsDlg& o = m_options;
        // The order in which the controls are taken.
        m_bindings = {
            {IDC_VALIDATE, &o.m_bValidate, nullptr, false},
            {IDC_ACROBAT_PATH, nullptr, &o.m_strAcrobatPath, false},
            {IDC_AUTO_REMOVE, &o.m_bAutoRemove, nullptr, false},
            {IDC_AUTO_CLEAR_BULK, &o.m_bAutoClearBulk, nullptr, false},
            {IDC_COUNT_WORDS, &o.m_bCountWords, nullptr, false},
            {IDC_WORDS_REPORTS_PATH, nullptr, &o.m_strWordsReportsPath, false},
            {IDC_NO_SPLASH, &o.m_bNoSplash, nullptr, false},
            {IDC_THRESHOLD_WORDS, &o.m_nThresholdWords, nullptr, true},
            {IDC_COUNT_N_PAGES, &o.m_nCountNPages, nullptr, true},
            {IDC_KEYWORDS, &o.m_bKeywords, nullptr, false},
            {IDC_COUNT_SPACES, &o.m_bCountSpaces, nullptr, false},
            {IDC_INVENTORY_PATH, nullptr, &o.m_strInventoryPath, false},
            {IDC_FILTER, &o.m_bFilter, nullptr, false},
            {IDC_COUNT_COLOUR_PAGES, &o.m_bCountColourPages, nullptr, false},
            {IDC_COLOUR_REPORT_PATH, nullptr, &o.m_strColourReportPath, false},
        };
    }

    int TemplateId() const override { return ids::IDD_OPTIONS; }

    void OnInitDialog(DialogControls& dlg) override {
        m_options.LoadSettings();  // the file is read again at every opening
        PutMembers(dlg);
    }

    void OnCommand(DialogControls& dlg, int id) override {
        using namespace ids;
        switch (id) {
        case IDC_SAVE_EXIT:
            if (!TakeMembers(dlg)) return;
            m_options.SaveSettings(m_ui);
            dlg.EndDialog(1);
            break;
        case IDC_OPTIONS_CANCEL:
            PutMembers(dlg);
            dlg.EndDialog(0);
            break;
        case ids::IDOK:  // Enter: the values are taken, nothing is written
            if (TakeMembers(dlg)) dlg.EndDialog(ids::IDOK);
            break;
        case ids::IDCANCEL:
            dlg.EndDialog(ids::IDCANCEL);
            break;
        case IDC_BROWSE_READER:
            BrowseReader(dlg);
            break;
        case IDC_BROWSE_WORDS_REPORTS:
            BrowseFolder(dlg, m_options.m_strWordsReportsPath);
            break;
        case IDC_BROWSE_INVENTORY:
            BrowseFolder(dlg, m_options.m_strInventoryPath);
            break;
        case IDC_BROWSE_COLOUR_REPORTS:
            BrowseFolder(dlg, m_options.m_strColourReportPath);
            break;
        case IDC_GRAY_ANALYSIS:
            RunGrayAnalysisDialog(m_ui);
            break;
        default:
            break;
        }
    }

private:
    struct Binding {
        int id;
        int* number;        // a check box, or an integer box when `integer`
        std::string* text;  // an edit box
        bool integer;
    };

    void PutMembers(DialogControls& dlg) {
        for (const Binding& b : m_bindings) {
            if (b.text)
                dlg.SetItemText(b.id, *b.text);
            else if (b.integer)
                dlg.SetItemText(b.id, std::to_string(*b.number));
            else
                dlg.SetChecked(b.id, *b.number != 0);
        }
    }

    // Takes every control's value, or none when an integer box holds
    // something else: the user is told and the dialog stays open.
    bool TakeMembers(DialogControls& dlg) {
        std::vector<int> integers;
        for (const Binding& b : m_bindings) {
            if (!b.integer) continue;
            int value = 0;
            if (!ParseInteger(dlg.GetItemText(b.id), value)) {
                m_ui.MessageBox("Please enter an integer.", "", MB_OK | MB_ICONWARNING);
                dlg.SetFocus(b.id);
                return false;
            }
            integers.push_back(value);
        }
        // "setup.ini" holds a setting a line: a break would make new ones.
        for (const Binding& b : m_bindings) {
            if (b.text && HoldsLineBreak(dlg.GetItemText(b.id))) {
                RefuseLineBreak();
                dlg.SetFocus(b.id);
                return false;
            }
        }
        size_t next = 0;
        for (const Binding& b : m_bindings) {
            if (b.text)
                *b.text = dlg.GetItemText(b.id);
            else if (b.integer)
                *b.number = integers[next++];
            else
                *b.number = dlg.IsChecked(b.id) ? 1 : 0;
        }
        return true;
    }

    // A Browse button puts every member back into its control afterwards:
    // what the user ticked or typed is taken first so that it stays. A
    // number box without an integer is told and the Browse goes no further.
    void BrowseReader(DialogControls& dlg) {
        if (!TakeMembers(dlg)) return;
        // Starts among the installed programs; any file may be chosen.
        std::string path = "/usr/bin/";
        if (!m_ui.ChooseOpenFile("Open Acrobat Reader Program File", "All Files *.*|*.*", "", path)) return;
        if (HoldsLineBreak(path)) return RefuseLineBreak();
        m_options.m_strAcrobatPath = path;
        PutMembers(dlg);
    }

    // A chosen folder is kept even when the dialog is then cancelled; the
    // controls show the members afterwards either way.
    void BrowseFolder(DialogControls& dlg, std::string& member) {
        if (!TakeMembers(dlg)) return;
        std::string folder = member;
        if (ChooseFolder(m_ui, "Directory...", folder)) {
            if (HoldsLineBreak(folder))
                RefuseLineBreak();
            else
                member = folder;
        }
        PutMembers(dlg);
    }

    void RefuseLineBreak() { m_ui.MessageBox(LineBreakRefusal(), "", MB_OK | MB_ICONWARNING); }

    COptionsDlg& m_options;
    UserInterface& m_ui;
    std::vector<Binding> m_bindings;
};

}  // namespace

int COptionsDlg::DoModal(UserInterface& ui) {
    COptionsDlgLogic logic(*this, ui);
    return ui.RunModal(logic);
}
