// Every dialog template of the program, built for this desktop's font,
// and the main window at its fitted, least and larger sizes.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <vector>

#include "app/core/list/file_list_model.h"
#include "app/core/tallyleaf_core.h"
#include "app/ui/file_list_view.h"
#include "app/ui/tallyleaf_dlg.h"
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

    // Asks for a size and waits until the window has taken it (or what its
    // least size allows).
    void ResizeTo(wxSize client) {
        client.IncTo(window->GetMinClientSize());
        window->SetClientSize(client);
        for (int i = 0; i < 200 && window->GetClientSize() != client; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        window->LayoutControls();
        wxTheApp->Yield(true);
    }
};

}  // namespace

TEST_F(MainWindow, KeepsEveryControlWholeAtItsLeastAndAtLargerSizes) {
    window->Show();
    wxTheApp->Yield(true);
    const wxSize fitted = window->GetClientSize();
    ExpectControlsFit(Template(), InTemplateOrder(), fitted);

    // It cannot be made smaller than its least size, and there nothing overlaps.
    ResizeTo(wxSize(400, 25));
    const wxSize least = window->GetClientSize();
    EXPECT_GT(least.x, 400);
    EXPECT_GT(least.y, 25);
    ExpectControlsFit(Template(), InTemplateOrder(), least);

    // Larger: the list takes the room, the bottom row follows the bottom
    // edge, Close the right edge.
    wxWindow* list = window->Control(ids::IDC_FILE_LIST);
    wxWindow* close = window->Control(ids::IDC_CLOSE_BUTTON);
    wxWindow* items = window->Control(ids::IDC_ITEMS_EDIT);
    const wxRect listBefore = list->GetRect(), closeBefore = close->GetRect(), itemsBefore = items->GetRect();
    ResizeTo(least + wxSize(300, 200));
    EXPECT_EQ(list->GetRect().width, listBefore.width + 300);
    EXPECT_EQ(list->GetRect().height, listBefore.height + 200);
    EXPECT_EQ(close->GetRect().GetPosition(), closeBefore.GetPosition() + wxPoint(300, 200));
    EXPECT_EQ(items->GetRect().GetPosition(), itemsBefore.GetPosition() + wxPoint(0, 200));
    ExpectControlsFit(Template(), InTemplateOrder(), window->GetClientSize());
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
