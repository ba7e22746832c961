// Every dialog template of the program, built for this desktop's font,
// and the main window at its fitted, least and larger sizes.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/checkbox.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core/list/file_list_model.h"
#include "app/core/tallyleaf_core.h"
#include "app/ui/file_list_view.h"
#include "app/ui/gtk_widgets.h"
#include "app/ui/tallyleaf_dlg.h"
#include "tests/support/run_program.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_resources.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/template_fit_check.h"

TEST(DialogLayout, EveryTemplateOfTheProgramFitsItsTexts) {
    for (const res::DialogTemplate& tpl : TallyleafResources().dialogs) ExpectTemplateFits(tpl);
}

namespace {

struct MainWindow : MainWindowFixture {
    std::vector<wxWindow*> InTemplateOrder() const { return window->TemplateControls(); }
    static const res::DialogTemplate& Template() { return *TallyleafResources().FindDialog(ids::IDD_TALLYLEAF_DIALOG); }

    // Asks for a size (or the least one, where it is smaller) and waits
    // until a size event came and the window has that size after the events
    // waiting were taken, however long a busy window manager takes: the
    // toolkit answers the request at once, before the window manager has
    // put the window, and its frame, at the size. Then lays the controls out
    // for the size the window has, with no event taken in between, and
    // returns that size.
    wxSize ResizeTo(wxSize client) {
        client.IncTo(window->GetMinClientSize());
        int sizeEvents = 0;
        auto onSize = [&](wxSizeEvent& event) {
            event.Skip();
            ++sizeEvents;
        };
        window->Bind(wxEVT_SIZE, onSize);
        window->SetClientSize(client);
        // A bound for a window manager that never answers, not a time it is
        // expected to take.
        const wxMilliClock_t end = wxGetLocalTimeMillis() + 30000;
        for (;;) {
            wxTheApp->Yield(true);
            if ((sizeEvents > 0 && window->GetClientSize() == client) || wxGetLocalTimeMillis() > end) break;
            wxMilliSleep(5);
        }
        window->Unbind(wxEVT_SIZE, onSize);
        EXPECT_EQ(window->GetClientSize(), client) << "the window did not take the size it was asked for";
        window->LayoutControls();
        return window->GetClientSize();
    }
};

}  // namespace

TEST_F(MainWindow, KeepsEveryControlWholeAtItsLeastAndAtLargerSizes) {
    window->Show();
    wxTheApp->Yield(true);
    window->LayoutControls();
    ExpectControlsFit(Template(), InTemplateOrder(), window->GetClientSize());

    // It cannot be made smaller than its least size, and there nothing
    // overlaps, also once the window manager has put its frame around it.
    const wxSize least = ResizeTo(wxSize(400, 25));
    EXPECT_GT(least.x, 400);
    EXPECT_GT(least.y, 25);
    EXPECT_GE(least.x, window->GetMinClientSize().x);
    EXPECT_GE(least.y, window->GetMinClientSize().y);
    ExpectControlsFit(Template(), InTemplateOrder(), least);

    // Larger: the list takes the room, the bottom row follows the bottom
    // edge, Close the right edge.
    wxWindow* list = window->Control(ids::IDC_FILE_LIST);
    wxWindow* close = window->Control(ids::IDC_CLOSE_BUTTON);
    wxWindow* items = window->Control(ids::IDC_ITEMS_EDIT);
    const wxRect listBefore = list->GetRect(), closeBefore = close->GetRect(), itemsBefore = items->GetRect();
    const wxSize larger = ResizeTo(least + wxSize(300, 200));
    const wxSize grown = larger - least;
    EXPECT_EQ(grown, wxSize(300, 200));
    EXPECT_EQ(list->GetRect().GetSize(), listBefore.GetSize() + grown);
    EXPECT_EQ(close->GetRect().GetPosition(), closeBefore.GetPosition() + wxPoint(grown.x, grown.y));
    EXPECT_EQ(items->GetRect().GetPosition(), itemsBefore.GetPosition() + wxPoint(0, grown.y));
    ExpectControlsFit(Template(), InTemplateOrder(), larger);
}

// However large a total grows, its box shows it whole, at the least size
// and at a larger one, with every other control still whole and apart; and
// back to small totals, the window may be made as small as before.
TEST_F(MainWindow, TotalsShowWholeAtAnySize) {
    window->Show();
    wxTheApp->Yield(true);
    const wxSize leastBefore = ResizeTo(wxSize(100, 100));
    auto shownWhole = [&](int id) {
        auto* box = dynamic_cast<wxTextCtrl*>(window->Control(id));
        const wxSize needed = box->GetSizeFromTextSize(box->GetTextExtent(box->GetValue()).x);
        EXPECT_GE(box->GetSize().x, needed.x) << box->GetValue() << " is cut in a box of " << box->GetSize().x;
    };
    const struct {
        int items;
        long pages;
    } totals[] = {{2000, 125000}, {2000, 115020}, {100000, 125000}, {2147483647, 9223372036854775807L}, {7, 3}};
    wxSize least;
    for (const auto& t : totals) {
        SCOPED_TRACE(std::to_string(t.items) + " items, " + std::to_string(t.pages) + " pages");
        core.m_nItemCount = t.items;
        core.m_lTotalPages = t.pages;
        window->UpdateData();
        for (const wxSize& size : {leastBefore + wxSize(300, 100), wxSize(100, 100)}) {
            least = ResizeTo(size);
            shownWhole(ids::IDC_ITEMS_EDIT);
            shownWhole(ids::IDC_PAGES_EDIT);
            ExpectControlsFit(Template(), InTemplateOrder(), least);
        }
        if (const char* pictures = std::getenv("TALLYLEAF_TEST_PICTURES"); pictures && t.pages == 125000) {
            for (int i = 0; i < 50; ++i) {  // the window manager and the repaint catch up
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            RunProgram({"import", "-window", "root", std::string(pictures) + "/totals-" + std::to_string(t.items) + ".png"});
        }
    }
    EXPECT_EQ(least, leastBefore);
}

TEST_F(MainWindow, ColumnsStartWideEnoughForTheirHeaders) {
    auto* list = window->ListView();
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(list->GetColumn(c, column));
        EXPECT_GT(column.GetWidth(), list->GetTextExtent(column.GetText()).x + list->GetCharWidth())
            << column.GetText();
    }
}

// Screen readers read every control by a name: a text box by the text that
// labels it, a check box by its own text (a GTK check button with its
// label, which a click on the text toggles).
TEST(DialogLayout, EveryControlHasANameForScreenReaders) {
    // A few, by template and control: the label beside, the label above, and
    // a control whose id another template uses for something else.
    const std::map<std::pair<int, int>, std::string> kSomeNames = {
        {{ids::IDD_OPTIONS, ids::IDC_COUNT_N_PAGES}, "limit that for first"},
        {{ids::IDD_OPTIONS, ids::IDC_WORDS_REPORTS_PATH}, "Generate Words Per Page: (Reports)"},
        {{ids::IDD_PROCESSING, ids::IDC_PROCESSING_FILE}, "File"},
        {{ids::IDD_PROCESSING, ids::IDC_PROCESSING_STATUS}, "Status"},
        {{ids::IDD_FOLDER_CHOOSER, ids::IDC_FOLDER_EDIT}, "Choose a folder"},
    };
    for (const res::DialogTemplate& tpl : TallyleafResources().dialogs) {
        SCOPED_TRACE("template " + std::to_string(tpl.id) + " \"" + tpl.caption + "\"");
        auto* dialog = new wxDialog(nullptr, wxID_ANY, ToWx(tpl.caption));
        DialogBuilder builder(dialog, tpl);
        using K = res::ControlKind;
        // A prompt the template leaves empty is set by the dialog's logic.
        for (std::size_t i = 0; i < tpl.controls.size(); ++i)
            if (tpl.controls[i].kind == K::Static && tpl.controls[i].text.empty())
                builder.InTemplateOrder()[i]->SetLabel("Choose a folder:");
        builder.Fit();
        for (std::size_t i = 0; i < tpl.controls.size(); ++i) {
            const res::ControlTemplate& c = tpl.controls[i];
            wxWindow* w = builder.InTemplateOrder()[i];
            if (c.kind == K::Static || c.kind == K::GroupBox || c.kind == K::Picture || c.kind == K::Link) continue;
            const std::string name = AccessibleName(w);
            EXPECT_FALSE(name.empty()) << DescribeControl(c);
            if (c.kind == K::CheckBox) {
                EXPECT_EQ(ToWx(name), wxControl::RemoveMnemonics(ToWx(c.text))) << DescribeControl(c);
            }
            auto expected = kSomeNames.find({tpl.id, c.id});
            if (expected != kSomeNames.end()) {
                EXPECT_EQ(name, expected->second) << DescribeControl(c);
            }
        }
        dialog->Destroy();
    }
}

TEST_F(MainWindow, FileListAndTextBoxesAreNamedForScreenReaders) {
    EXPECT_EQ(AccessibleName(window->ListView()), "File list");
    EXPECT_EQ(AccessibleName(window->ListView()->RowsWindow()), "File list");
    EXPECT_EQ(AccessibleName(window->Control(ids::IDC_ITEMS_EDIT)), "Items");
    EXPECT_EQ(AccessibleName(window->Control(ids::IDC_PAGES_EDIT)), "Pages");
}

TEST_F(MainWindow, ClickingACheckBoxsTextTogglesIt) {
    window->Show();
    window->Raise();
    for (int i = 0; i < 30; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    auto* box = dynamic_cast<wxCheckBox*>(window->Control(ids::IDC_SUBFOLDERS));
    ASSERT_NE(box, nullptr);
    const bool before = box->GetValue();
    // The text stands left of the mark: click its first letters. (The box
    // lays itself out right to left, so its place is asked of its parent.)
    wxRect r(box->GetParent()->ClientToScreen(box->GetPosition()), box->GetSize());
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + box->GetCharWidth(), r.y + r.height / 2);
    sim.MouseClick();
    for (int i = 0; i < 50 && box->GetValue() == before; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    EXPECT_NE(box->GetValue(), before);
    EXPECT_EQ(core.m_bScanSubFolders != 0, box->GetValue());
}
