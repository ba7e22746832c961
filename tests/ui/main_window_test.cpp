// The main window over the core, in a real window under Xvfb, and the
// program itself started as a person or a script would.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/core/about/about_dialogs.h"
#include "app/core/tallyleaf_core.h"
#include "app/ui/link_label_ctrl.h"
#include "app/ui/template_dialog.h"
#include "resources/maker_settings.h"
#include "app/ui/file_list_view.h"
#include "app/ui/menu_builder.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_resources.h"
#include "tests/support/run_program.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/support/temp_registry.h"
#include "tests/support/temp_work_folder.h"

namespace {

// The name hides the helper from run_program.h inside this namespace, hence the leading :: in the
// call.
int RunProgram(const std::string& word, bool withDisplay) {
    std::vector<std::string> argv = {TALLYLEAF_BINARY, word};
    // The variables are taken away through env, for the child alone; the test process keeps its
    // own display for the other tests. Both go, as the toolkit could otherwise still reach a
    // Wayland display.
    if (!withDisplay) argv.insert(argv.begin(), {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
    return ::RunProgram(argv, nullptr, StandardError::Drop);
}

// Boxes are recorded instead of shown: nobody is there to press OK.
struct RecordingWxUserInterface : WxUserInterface {
    using WxUserInterface::WxUserInterface;
    // The answer is IDOK at once, so the core carries on as if the box had been accepted. Only the
    // text is kept, not the caption or the flags.
    int MessageBox(const std::string& text, const std::string&, unsigned) override {
        boxes.push_back(text);
        return IDOK;
    }
    std::vector<std::string> boxes;
};

// The class is registered at a file that is not a library.
struct CutShortFixture : ::testing::Test {
    // The order of the members matters: the library file is written through the work folder, the
    // core is built over the interface and the window over the core. They are destroyed in the
    // reverse order.
    TempWorkFolder work;
    TempRegistry registry;
    RecordingWxUserInterface ui{TallyleafResources()};
    CTallyleafCore core{ui};
    CTallyleafDlg* window = new CTallyleafDlg(core);
    const std::string library = work.Write("libmetadex.so", "not a library");
    CutShortFixture() {
        ui.SetMainWindow(window);
        // The path becomes the default value, written @, of the class's InprocServer32 key, which
        // is where COM looks up the library to load.
        registry.Write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\"
                       "{97D24184-7D5E-43B1-8A0C-2146D223C1FF}\\InprocServer32]\n@=\"" + library + "\"\n\n");
    }
    ~CutShortFixture() override {
        // Destroy is left out once the core has ended, since the window has then already been
        // closed. wxWidgets deletes top-level windows later, from the event loop, so the Yield
        // lets that happen while the core and the interface the window uses still exist.
        if (!core.HasEnded()) window->Destroy();
        wxTheApp->Yield(true);
    }
};

}  // namespace

TEST_F(CutShortFixture, AServerThatDoesNotLoadLeavesAListWithoutColumnsAndClosingFails) {
    EXPECT_FALSE(core.OnInitDialog());
    window->Show();
    wxTheApp->Yield(true);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The message has to name the file that failed to load, not just say that something did.
    EXPECT_NE(ui.boxes[0].find(library), std::string::npos);
    EXPECT_EQ(window->ListView()->GetColumnCount(), 0);

    window->Close();
    wxTheApp->Yield(true);
    ASSERT_TRUE(core.HasEnded());
    // Closing goes through even though the start failed, but gives its own exit value, and no
    // settings file may be left in the current directory.
    EXPECT_EQ(core.DialogResult(), kExitCouldNotStart);
    EXPECT_FALSE(std::filesystem::exists("setup.ini"));
}

TEST_F(MainWindowFixture, OpensWithItsColumnsAndMenusAndCloseEndsWithTheExitValue) {
    ASSERT_TRUE(core.OnInitDialog());
    window->Show();
    wxTheApp->Yield(true);

    CFileListView* list = window->ListView();
    ASSERT_EQ(list->GetColumnCount(), COLUMN_COUNT);
    wxListItem column;
    // The mask tells GetColumn which of the column's properties are asked for.
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    ASSERT_TRUE(list->GetColumn(COL_GRAY_PAGES, column));
    EXPECT_EQ(column.GetText(), "BW/Gray Pages Count");

    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 7u);
    EXPECT_EQ(bar->GetMenuLabelText(5), "Reports/Scripts");
    wxMenuItem* save = bar->FindItem(WxMenuId(ids::ID_SAVEAS_FILE_LIST));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->GetItemLabelText(), "SaveAs File List");
    // This id is looked up as it is, without WxMenuId, unlike the command above.
    EXPECT_NE(bar->FindItem(ids::ID_SYSCOMMAND_ABOUT), nullptr);

    // A row appended by the core shows in the view and the items box.
    core.AddFileRow("/nonexistent/x.pdf", 1);
    // No events are handled between adding the row and these checks, so outside a long operation
    // the view and the total must be up to date when AddFileRow returns.
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, COL_STATUS), "Ready.");
    auto* items = dynamic_cast<wxTextCtrl*>(window->Control(ids::IDC_ITEMS_EDIT));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetValue(), "1");

    // 300 does not fit the one byte that Linux keeps of a process's exit status, where it would
    // become 44. The core's own result must still hold it whole.
    core.m_nExitValue = 300;
    window->Close();
    wxTheApp->Yield(true);
    EXPECT_TRUE(core.HasEnded());
    EXPECT_EQ(core.DialogResult(), 300);
}

TEST_F(MainWindowFixture, EscapeEndsWithTwo) {
    ASSERT_TRUE(core.OnInitDialog());
    window->Show();
    // The key event is handed straight to the window's handler, so neither the keyboard focus nor
    // the X server plays a part.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(escape);
    EXPECT_TRUE(core.HasEnded());
    EXPECT_EQ(core.DialogResult(), 2);
}

TEST(Program, QuitWordEndsWithTheExitValueWithAndWithoutDisplay) {
    EXPECT_EQ(RunProgram("-q", true), 0);
    EXPECT_EQ(RunProgram("-q", false), 0);
    // Without a display and without -q the run still ends after its words.
    EXPECT_EQ(RunProgram("/nonexistent.pdf", false), 0);
}

TEST(AboutBox, ShowsBothLinksUnderlinedWithTheirAddresses) {
    CAboutDlg logic;
    const res::DialogTemplate* tpl = TallyleafResources().FindDialog(ids::IDD_ABOUTBOX);
    ASSERT_NE(tpl, nullptr);
    // The dialog is built from its template but never shown; its controls and their fonts can be
    // examined all the same.
    auto* dialog = new CTemplateDialog(nullptr, TallyleafResources(), *tpl, &logic);
    auto* home = dynamic_cast<CLinkLabelCtrl*>(dialog->Control(ids::IDC_ABOUT_HOME_LINK));
    auto* mail = dynamic_cast<CLinkLabelCtrl*>(dialog->Control(ids::IDC_ABOUT_EMAIL_LINK));
    ASSERT_NE(home, nullptr);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(home->Link().m_strAddress, kHomePageAddress);
    // The shown address is plain, while the link's target needs the mailto: scheme in front.
    EXPECT_EQ(mail->Link().m_strAddress, std::string("mailto:") + kSupportEmailAddress);
    EXPECT_TRUE(home->GetFont().GetUnderlined());
    EXPECT_TRUE(mail->GetFont().GetUnderlined());
    dialog->Destroy();
}

TEST(ScriptingDialog, BuildsWithItsPlaceholdersAndKeepsLineEnds) {
    WxUserInterface ui(TallyleafResources());
    CScriptDlg logic(ui);
    // The text is set before the dialog is built, because the box is expected to hold it right
    // after construction.
    logic.m_strScript = "line1\r\nline2";
    const res::DialogTemplate* tpl = TallyleafResources().FindDialog(ids::IDD_SCRIPTING);
    ASSERT_NE(tpl, nullptr);
    auto* dialog = new CTemplateDialog(nullptr, TallyleafResources(), *tpl, &logic);
    auto* combo = dynamic_cast<wxComboBox*>(dialog->Control(ids::IDC_SCRIPT_PLACEHOLDER));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 18u);
    // The box itself works with a bare \n, so reading the text back has to restore the \r\n.
    EXPECT_EQ(dialog->GetItemText(ids::IDC_SCRIPT_TEXT), "line1\r\nline2");
    // SetSelection sends no event, so choosing an entry here inserts nothing; the placeholder
    // comes from the ReplaceSelection call. With nothing selected in the box, that call inserts at
    // the caret, which the expected text puts at the end.
    combo->SetSelection(3);
    dialog->ReplaceSelection(ids::IDC_SCRIPT_TEXT, "[FILENAME]");
    EXPECT_EQ(dialog->GetItemText(ids::IDC_SCRIPT_TEXT), "line1\r\nline2[FILENAME]");
    dialog->Destroy();
}

TEST_F(MainWindowFixture, CommandsRefusedDuringALongOperationShowDisabled) {
    window->Show();
    wxMenuBar* bar = window->GetMenuBar();
    // Menu items and buttons normally get their enabled state from update events at idle time.
    // Both are forced here, so the checks on controls further down rely on a call of this lambda
    // just before them.
    auto enabled = [&](int command) {
        bar->UpdateMenus();
        window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return bar->IsEnabled(WxMenuId(command));
    };
    {
        // The operation lasts as long as this object: it ends at the closing brace, and the checks
        // after the block expect the commands back.
        CTallyleafCore::LongOperation running(core);
        EXPECT_FALSE(enabled(ids::ID_CLEAR_ALL));
        EXPECT_FALSE(enabled(ids::ID_OPTIONS));
        EXPECT_FALSE(window->Control(ids::IDC_COUNT_BUTTON)->IsEnabled());
        // Leaving the program and reading the help must stay possible while an operation runs.
        EXPECT_TRUE(enabled(ids::ID_EXIT));
        EXPECT_TRUE(enabled(ids::ID_HTML_HELP));
        EXPECT_TRUE(window->Control(ids::IDC_CLOSE_BUTTON)->IsEnabled());
    }
    EXPECT_TRUE(enabled(ids::ID_CLEAR_ALL));
    EXPECT_TRUE(window->Control(ids::IDC_COUNT_BUTTON)->IsEnabled());
}

// However the rows come to scroll sideways (the wheel and the touchpad move
// them without a scroll event), the header is drawn for their new place.
TEST_F(MainWindowFixture, HeaderFollowsTheRowsScrolledSideways) {
    window->Show();
    for (int i = 0; i < 3; ++i) core.AddFileRow("/nonexistent/" + std::to_string(i) + ".pdf", 1);
    wxTheApp->Yield(true);
    CFileListView* list = window->ListView();
    ASSERT_NE(list->RowsWindow(), nullptr);
    // The steps go right, further right and then back to the start, so a header that follows in
    // one direction only is caught. The -1 leaves the vertical position alone.
    for (int column : {5, 9, 0}) {
        list->Scroll(column, -1);
        wxTheApp->Yield(true);
        // If the rows had not really moved, a header in the same place would prove nothing, so
        // their position is checked first.
        ASSERT_EQ(list->GetViewStart().x, column);
        EXPECT_EQ(list->HeaderShownAt(), column);
    }
}
