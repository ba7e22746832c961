// Opening files and addresses from the windows as the desktop does it:
// xdg-open that runs the viewer itself holds nothing, one that is missing
// or fails is told with what it was to open, the links are reached and
// followed with keys, and a row's report that was never written is not
// offered.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/about/about_dialogs.h"
#include "app/core/count/side_report_names.h"
#include "app/ui/file_list_view.h"
#include "app/ui/link_label_ctrl.h"
#include "app/ui/menu_builder.h"
#include "app/ui/template_dialog.h"
#include "platform/shell_open.h"
#include "resources/maker_settings.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/fake_opener_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_registry.h"
#include "tests/ui/main_window_fixture.h"

namespace {

// Reads the texts of the next box that shows (its message and the part
// under it, as one text), then closes it.
class ReadNextBox : public wxTimer {
public:
    ReadNextBox() { Start(50); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(w);
            if (!box || !box->IsModal()) continue;
            Stop();
            for (wxWindow* child : box->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child); text && !text->GetLabel().empty())
                    shown += (shown.empty() ? "" : "\n\n") + text->GetLabel().ToStdString();
            box->EndModal(wxID_OK);
            return;
        }
    }
    std::string shown;
};

void Settle(int milliseconds) {
    wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// Lets the toolkit run until the condition holds or the time is up.
bool SettleUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
    for (int waited = 0; waited < milliseconds && !condition(); waited += 10) Settle(10);
    return condition();
}

struct OpeningFromTheWindow : MainWindowFixture {
    TempRegistry registry;
    wxUIActionSimulator sim;

    void ShowWindow() {
        window->Show();
        window->Raise();
        Settle(300);
    }
    void Click(wxWindow* control) {
        wxRect r = control->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        sim.MouseClick();
    }
    // Presses Tab until the control has the focus; false when it never does.
    bool TabTo(wxWindow* control) {
        for (int i = 0; i < 30 && wxWindow::FindFocus() != control; ++i) {
            sim.Char(WXK_TAB);
            Settle(50);
        }
        return wxWindow::FindFocus() == control;
    }
    wxWindow* Link() { return window->Control(ids::IDC_WEBSITE_LINK); }
};

// The About box as the Help menu shows it, but not modal, so the test goes
// on while it shows.
struct ShownAboutBox {
    CAboutDlg logic;
    CTemplateDialog* dialog;
    explicit ShownAboutBox(wxWindow* parent)
        : dialog(new CTemplateDialog(parent, TallyleafResources(), *TallyleafResources().FindDialog(ids::IDD_ABOUTBOX),
                                     &logic)) {
        dialog->Show();
        dialog->Raise();
        Settle(300);
    }
    ~ShownAboutBox() { dialog->Destroy(); }
    wxWindow* Link(int id) { return dialog->Control(id); }
};

// An xdg-open that runs the viewer itself: it stays until the test lets it
// go (or half a minute passes), then ends with the status it is given.
const char* const kOpenerThatWaits =
    "d=$(dirname \"$0\")\n"
    "printf '%s' \"$1\" > \"$d/started\"\n"
    "i=0\n"
    "while [ ! -e \"$d/release\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
    "touch \"$d/ended\"\n"
    "exit $(cat \"$d/release\" 2>/dev/null || echo 0)\n";

}  // namespace

TEST_F(OpeningFromTheWindow, AViewerThatStaysOpenHoldsNothingAndAFailureIsToldWhenItsOpenerEnds) {
    ShowWindow();
    FakeOpenerPath opener(kOpenerThatWaits);
    const TempDir& marks = opener.Folder();
    ReadNextBox box;
    window->RunCommand(ids::ID_HTML_HELP);
    ASSERT_TRUE(SettleUntil([&] { return std::filesystem::exists(marks / "started"); }));
    EXPECT_FALSE(std::filesystem::exists(marks / "ended")) << "the command waited for the viewer";
    EXPECT_EQ(TempDir::ReadFile(marks / "started"), "Tallyleaf.chm");

    // The window takes its events while the viewer stays open, and nothing
    // was told yet.
    bool answered = false;
    window->CallAfter([&] { answered = true; });
    EXPECT_TRUE(SettleUntil([&] { return answered; }, 2000));
    EXPECT_TRUE(box.shown.empty()) << box.shown;

    TempDir::WriteFile(marks / "release", "4");
    ASSERT_TRUE(SettleUntil([&] { return !box.shown.empty(); }));
    EXPECT_NE(box.shown.find("Unable to open: Tallyleaf.chm"), std::string::npos) << box.shown;
    EXPECT_NE(box.shown.find("the program it started failed"), std::string::npos) << box.shown;
}

// Help > Go to Website Homepage, the window's link and the About box's two
// links say what was not opened and why, whether xdg-open is missing or
// fails; the e-mail report names the address it was going to.
TEST_F(OpeningFromTheWindow, EveryLinkAndHelpCommandTellsWhatFailedAsAPersonReadsIt) {
    ShowWindow();
    const std::string mailAddress = std::string("mailto:") + kSupportEmailAddress;
    using Action = std::function<void(OpeningFromTheWindow&, ShownAboutBox*)>;
    auto command = [](int id) -> Action { return [id](OpeningFromTheWindow& t, ShownAboutBox*) { t.window->RunCommand(id); }; };
    auto aboutLink = [](int id) -> Action { return [id](OpeningFromTheWindow& t, ShownAboutBox* about) { t.Click(about->Link(id)); }; };
    struct Follow {
        const char* what;
        bool inAboutBox;
        Action action;
        std::string named;
    } follows[] = {
        {"website command", false, command(ids::ID_WEBSITE), kHomePageAddress},
        {"window's link", false, [](OpeningFromTheWindow& t, ShownAboutBox*) { t.Click(t.Link()); }, kHomePageAddress},
        {"About box's home link", true, aboutLink(ids::IDC_ABOUT_HOME_LINK), kHomePageAddress},
        {"About box's e-mail link", true, aboutLink(ids::IDC_ABOUT_EMAIL_LINK), mailAddress},
        {"e-mail report", false, command(ids::ID_EMAIL_REPORT), mailAddress},
    };
    struct Opener {
        const char* script;
        const char* why;
    } openers[] = {{"", "No program to open it was found: xdg-open is not installed."},
                   {"exit 3\n", "xdg-open found no program to open it with."}};
    for (const Opener& o : openers)
        for (const Follow& f : follows) {
            SCOPED_TRACE(std::string(f.what) + (*o.script ? ", failing opener" : ", no opener"));
            FakeOpenerPath opener(o.script);
            std::unique_ptr<ShownAboutBox> about(f.inAboutBox ? new ShownAboutBox(window) : nullptr);
            ReadNextBox box;
            f.action(*this, about.get());
            ASSERT_TRUE(SettleUntil([&] { return !box.shown.empty(); }));
            EXPECT_EQ(box.shown, "Unable to open: " + f.named + "\n\n" + o.why);
        }
}

TEST_F(OpeningFromTheWindow, LinksAreReachedByTabFollowedByEnterAndSpaceAndReadAsLinks) {
    ShowWindow();
    std::vector<std::string> opened;
    ShellOpener previous = SetShellOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    ASSERT_TRUE(TabTo(Link()));
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(SettleUntil([&] { return opened.size() == 1; }));
    EXPECT_FALSE(core.HasEnded()) << "Enter on the link ended the window";
    sim.Char(WXK_SPACE);
    EXPECT_TRUE(SettleUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, (std::vector<std::string>{kHomePageAddress, kHomePageAddress}));

    {
        ShownAboutBox about(window);
        for (int id : {ids::IDC_ABOUT_HOME_LINK, ids::IDC_ABOUT_EMAIL_LINK}) {
            opened.clear();
            ASSERT_TRUE(TabTo(about.Link(id)));
            sim.Char(WXK_RETURN);
            ASSERT_TRUE(SettleUntil([&] { return opened.size() == 1; }));
            EXPECT_TRUE(about.dialog->IsShown()) << "Enter on the link closed the box";
            EXPECT_EQ(opened[0], static_cast<CLinkLabelCtrl*>(about.Link(id))->Link().m_strAddress);
        }
    }
    SetShellOpener(previous);

    AtkObject* accessible = gtk_widget_get_accessible(Link()->GetHandle());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_LINK);
    EXPECT_STREQ(atk_object_get_name(accessible), "Go to Quenmark Software Website");
}

// The menu items that open reports are offered only where the report is
// there: the no-text summary, and the row menu's two reports as the
// right-click shows them.
TEST_F(OpeningFromTheWindow, ReportsAreOfferedOnlyWhereTheyWereWritten) {
    TempDir reports;
    core.m_optionsDlg.m_bCountWords = 1;
    core.m_optionsDlg.m_strWordsReportsPath = reports.Path();
    core.AddFileRow("/scans/one.pdf", 1);
    ShowWindow();
    auto offered = [&](int command) {
        wxUpdateUIEvent update(WxMenuId(command));
        update.SetEventObject(window);
        window->ProcessWindowEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    };
    EXPECT_FALSE(offered(ids::ID_OPEN_NO_TEXT_SUMMARY));
    TempDir::WriteFile(NoTextSummaryPath(reports.Path()), "/scans/one.pdf,2\r\n");
    EXPECT_TRUE(offered(ids::ID_OPEN_NO_TEXT_SUMMARY));
    core.m_optionsDlg.m_bCountWords = 0;  // it would open nothing
    EXPECT_FALSE(offered(ids::ID_OPEN_NO_TEXT_SUMMARY));

    // What the row menu offers, read while it shows.
    std::map<int, bool> shown;
    auto rowMenu = [&] {
        shown.clear();
        auto* list = static_cast<CFileListView*>(window->Control(ids::IDC_FILE_LIST));
        wxTimer close;
        close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { sim.Char(WXK_ESCAPE); });
        auto read = [&](wxMenuEvent& event) {
            if (wxMenu* menu = event.GetMenu())
                for (int command : {ids::ID_SHOW_WORDS_PER_PAGE_REPORT, ids::ID_SHOW_NO_TEXT_REPORT})
                    if (wxMenuItem* item = menu->FindItem(WxMenuId(command))) shown[command] = item->IsEnabled();
            close.StartOnce(300);
            event.Skip();
        };
        bool closed = false;
        auto onClose = [&](wxMenuEvent& event) {
            closed = true;
            event.Skip();
        };
        window->Bind(wxEVT_MENU_OPEN, read);
        window->Bind(wxEVT_MENU_CLOSE, onClose);
        wxRect row;
        list->GetItemRect(0, row);
        wxPoint at = list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2));
        sim.MouseMove(at);
        sim.MouseClick();
        SettleUntil([&] { return list->GetSelectedItemCount() == 1; });
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        SettleUntil([&] { return closed; });
        window->Unbind(wxEVT_MENU_OPEN, read);
        window->Unbind(wxEVT_MENU_CLOSE, onClose);
    };
    rowMenu();
    EXPECT_EQ(shown, (std::map<int, bool>{{ids::ID_SHOW_WORDS_PER_PAGE_REPORT, false}, {ids::ID_SHOW_NO_TEXT_REPORT, false}}));
    TempDir::WriteFile(NoTextReportPath(reports.Path(), "/scans/one.pdf"), "2");
    rowMenu();
    EXPECT_EQ(shown, (std::map<int, bool>{{ids::ID_SHOW_WORDS_PER_PAGE_REPORT, false}, {ids::ID_SHOW_NO_TEXT_REPORT, true}}));
}
