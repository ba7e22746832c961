// What a screen reader reads, asked of GTK's accessible objects in the
// program's own process: the file list's rows, cells and column names, the
// folder tree's items, the labels of the controls and message boxes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dirctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/ui/dialog_builder.h"
#include "app/ui/file_list_view.h"
#include "app/ui/gtk_widgets.h"
#include "app/ui/message_box.h"
#include "app/ui/wx_text.h"
#include "resources/tallyleaf_resources.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/main_window_fixture.h"

namespace {

// A reference to an accessible object, let go at the end of the scope.
struct Ref {
    AtkObject* object = nullptr;
    explicit Ref(AtkObject* o = nullptr) : object(o) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (object) g_object_unref(object);
    }
    AtkObject* operator->() const { return object; }
    operator AtkObject*() const { return object; }
};

std::string Name(AtkObject* object) {
    const char* name = object ? atk_object_get_name(object) : nullptr;
    return name ? name : "";
}

AtkObject* Accessible(wxWindow* control) { return gtk_widget_get_accessible(FocusWidget(control)); }

// The names of the objects a relation of this type leads to.
std::vector<std::string> Related(AtkObject* object, AtkRelationType type) {
    std::vector<std::string> names;
    AtkRelationSet* set = atk_object_ref_relation_set(object);
    if (AtkRelation* relation = set ? atk_relation_set_get_relation_by_type(set, type) : nullptr) {
        GPtrArray* targets = atk_relation_get_target(relation);
        for (guint i = 0; i < targets->len; ++i) names.push_back(Name(ATK_OBJECT(g_ptr_array_index(targets, i))));
    }
    if (set) g_object_unref(set);
    return names;
}

bool HasState(AtkObject* object, AtkStateType state) {
    AtkStateSet* set = atk_object_ref_state_set(object);
    bool has = atk_state_set_contains_state(set, state);
    g_object_unref(set);
    return has;
}

// The first object under `root` (itself included) that `wanted` accepts,
// looking only as deep as `depth` and at the first `children` of each
// object; a new reference, or null.
AtkObject* Find(AtkObject* root, const std::function<bool(AtkObject*)>& wanted, int depth = 12, int children = 64) {
    if (wanted(root)) return ATK_OBJECT(g_object_ref(root));
    if (depth == 0) return nullptr;
    const int n = atk_object_get_n_accessible_children(root);
    for (int i = 0; i < n && i < children; ++i) {
        Ref child(atk_object_ref_accessible_child(root, i));
        if (!child) continue;
        if (AtkObject* found = Find(child, wanted, depth - 1, children)) return found;
    }
    return nullptr;
}

// Notes the row and text of each cell told as the active descendant.
void OnActiveDescendant(AtkObject*, gpointer child, gpointer told) {
    auto* cell = ATK_OBJECT(child);
    gint r = -1, c = -1;
    atk_table_cell_get_position(ATK_TABLE_CELL(cell), &r, &c);
    static_cast<std::vector<std::string>*>(told)->push_back(std::to_string(r) + ":" + Name(cell));
}

// A tree item's depth, as a reader reads it.
int Level(AtkObject* item) {
    AtkAttributeSet* attributes = atk_object_get_attributes(item);
    int level = 0;
    for (GSList* a = attributes; a; a = a->next) {
        auto* attribute = static_cast<AtkAttribute*>(a->data);
        if (std::string(attribute->name) == "level") level = std::stoi(attribute->value);
    }
    atk_attribute_set_free(attributes);
    return level;
}

void TakeEvents() {
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

// Takes events until `done`, or a bound for a display that never answers.
void WaitFor(const std::function<bool()>& done) {
    const wxMilliClock_t end = wxGetLocalTimeMillis() + 10000;
    while (!done() && wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

struct FileList : MainWindowFixture {
    void AddRows(int count) {
        core.List().Reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            int row = core.List().InsertItem(core.List().GetItemCount(), "Yes");
            core.List().SetItemText(row, 1, "/data/file" + std::to_string(row) + ".pdf");
            core.List().SetItemText(row, 4, std::to_string(row + 1));
        }
        window->UpdateData();
    }
    // The table as a reader finds it from the window.
    AtkObject* Table() {
        return Find(gtk_widget_get_accessible(window->GetHandle()),
                    [](AtkObject* o) { return atk_object_get_role(o) == ATK_ROLE_TABLE; });
    }
};

}  // namespace

TEST_F(FileList, TheWindowsAccessibleTreeHoldsTheListsRowsAndCellsUnderTheColumnNames) {
    AddRows(20);
    window->Show();
    TakeEvents();
    Ref table(Table());
    ASSERT_TRUE(table) << "no table in the window's accessible tree";
    EXPECT_EQ(Name(table), "File list");
    ASSERT_TRUE(ATK_IS_TABLE(table.object));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(table.object)), 20);
    EXPECT_EQ(atk_table_get_n_columns(ATK_TABLE(table.object)), COLUMN_COUNT);
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        EXPECT_EQ(Name(atk_table_get_column_header(ATK_TABLE(table.object), c)), kFileListColumns[c].header);
        EXPECT_STREQ(atk_table_get_column_description(ATK_TABLE(table.object), c), kFileListColumns[c].header);
    }

    // Children: the header row, then a row per file with a cell per column.
    ASSERT_EQ(atk_object_get_n_accessible_children(table), 21);
    Ref header(atk_object_ref_accessible_child(table, 0));
    EXPECT_EQ(atk_object_get_role(header), ATK_ROLE_TABLE_ROW);
    ASSERT_EQ(atk_object_get_n_accessible_children(header), COLUMN_COUNT);
    Ref filenameHeader(atk_object_ref_accessible_child(header, 1));
    EXPECT_EQ(atk_object_get_role(filenameHeader), ATK_ROLE_COLUMN_HEADER);
    EXPECT_EQ(Name(filenameHeader), "Filename");

    Ref row(atk_object_ref_accessible_child(table, 8));  // the 8th file
    EXPECT_EQ(atk_object_get_role(row), ATK_ROLE_TABLE_ROW);
    EXPECT_EQ(atk_object_get_index_in_parent(row), 8);
    EXPECT_EQ(atk_object_get_parent(row), table.object);
    ASSERT_EQ(atk_object_get_n_accessible_children(row), COLUMN_COUNT);
    Ref cell(atk_object_ref_accessible_child(row, 1));
    EXPECT_EQ(atk_object_get_role(cell), ATK_ROLE_TABLE_CELL);
    EXPECT_EQ(Name(cell), "/data/file7.pdf");
    EXPECT_EQ(atk_object_get_parent(cell), row.object);
    Ref pages(atk_table_ref_at(ATK_TABLE(table.object), 7, 4));
    EXPECT_EQ(Name(pages), "8");

    // A cell knows its place and the header it stands under.
    ASSERT_TRUE(ATK_IS_TABLE_CELL(cell.object));
    gint r = -1, c = -1;
    EXPECT_TRUE(atk_table_cell_get_position(ATK_TABLE_CELL(cell.object), &r, &c));
    EXPECT_EQ(r, 7);
    EXPECT_EQ(c, 1);
    GPtrArray* headers = atk_table_cell_get_column_header_cells(ATK_TABLE_CELL(cell.object));
    ASSERT_EQ(headers->len, 1u);
    EXPECT_EQ(Name(ATK_OBJECT(g_ptr_array_index(headers, 0))), "Filename");
    g_ptr_array_unref(headers);

    // A changed text is read as it is now.
    core.List().SetItemText(7, 3, "Done.");
    window->UpdateData();
    Ref status(atk_table_ref_at(ATK_TABLE(table.object), 7, 3));
    EXPECT_EQ(Name(status), "Done.");
}

TEST_F(FileList, RowsAreMadeWhenAskedForAndGoneRowsAreDefunct) {
    AddRows(50000);
    Ref table(Table());
    ASSERT_TRUE(table);
    EXPECT_EQ(atk_object_get_n_accessible_children(table), 50001);
    Ref last(atk_table_ref_at(ATK_TABLE(table.object), 49999, 1));
    EXPECT_EQ(Name(last), "/data/file49999.pdf");

    // The same row asked for twice is the same object while it is held.
    Ref row(atk_object_ref_accessible_child(table, 3));
    Ref again(atk_object_ref_accessible_child(table, 3));
    EXPECT_EQ(row.object, again.object);
    Ref cell(atk_object_ref_accessible_child(row, 1));
    EXPECT_EQ(Name(cell), "/data/file2.pdf");

    // A row above it goes: the object read before is defunct, and the row
    // now at its place reads the next file.
    core.List().DeleteItem(0);
    window->UpdateData();
    EXPECT_TRUE(HasState(row, ATK_STATE_DEFUNCT));
    EXPECT_TRUE(HasState(cell, ATK_STATE_DEFUNCT));
    Ref now(atk_object_ref_accessible_child(table, 3));
    EXPECT_NE(now.object, row.object);
    EXPECT_FALSE(HasState(now, ATK_STATE_DEFUNCT));
    Ref nowCell(atk_object_ref_accessible_child(now, 1));
    EXPECT_EQ(Name(nowCell), "/data/file3.pdf");
    EXPECT_EQ(atk_object_get_n_accessible_children(table), 50000);
}

TEST_F(FileList, SelectionAndTheKeysRowAreToldToTheReader) {
    AddRows(30);
    window->Show();
    TakeEvents();
    Ref table(Table());
    ASSERT_TRUE(table);
    CFileListView* list = window->ListView();

    // Selected in the list: selected for the reader.
    list->SetItemState(4, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    TakeEvents();
    EXPECT_TRUE(atk_table_is_row_selected(ATK_TABLE(table.object), 4));
    EXPECT_TRUE(atk_selection_is_child_selected(ATK_SELECTION(table.object), 5));  // after the header row
    EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(table.object)), 1);
    Ref selected(atk_selection_ref_selection(ATK_SELECTION(table.object), 0));
    EXPECT_EQ(atk_object_get_index_in_parent(selected), 5);
    Ref selectedCell(atk_object_ref_accessible_child(selected, 1));
    EXPECT_TRUE(HasState(selectedCell, ATK_STATE_SELECTED));

    // Selected by the reader: highlighted in the list.
    EXPECT_TRUE(atk_table_add_row_selection(ATK_TABLE(table.object), 9));
    TakeEvents();
    EXPECT_TRUE(list->GetItemState(9, wxLIST_STATE_SELECTED));
    EXPECT_TRUE(core.List().IsHighlighted(9));
    gint* rows = nullptr;
    ASSERT_EQ(atk_table_get_selected_rows(ATK_TABLE(table.object), &rows), 2);
    EXPECT_EQ(rows[0], 4);
    EXPECT_EQ(rows[1], 9);
    g_free(rows);

    // All rows at once, and none.
    EXPECT_TRUE(atk_selection_select_all_selection(ATK_SELECTION(table.object)));
    TakeEvents();
    EXPECT_EQ(core.List().GetHighlightedCount(), 30);
    EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(table.object)), 30);
    EXPECT_TRUE(atk_selection_clear_selection(ATK_SELECTION(table.object)));
    TakeEvents();
    EXPECT_EQ(core.List().GetHighlightedCount(), 0);
    EXPECT_FALSE(atk_table_is_row_selected(ATK_TABLE(table.object), 4));

    // The row the keys move to is told as the active descendant.
    std::vector<std::string> told;
    gulong handler = g_signal_connect(table.object, "active-descendant-changed", G_CALLBACK(OnActiveDescendant), &told);
    // A click on a row, then a key down.
    window->Raise();
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(2, rect));
    wxUIActionSimulator sim;
    const wxPoint at = list->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2));
    sim.MouseMove(at);
    WaitFor([&] { return wxGetMousePosition() == at; });
    sim.MouseClick();
    WaitFor([&] { return !told.empty(); });
    sim.Char(WXK_DOWN);
    WaitFor([&] { return told.size() >= 2; });
    g_signal_handler_disconnect(table.object, handler);
    EXPECT_EQ(told, (std::vector<std::string>{"2:Yes", "3:Yes"}));
    Ref focused(atk_table_ref_at(ATK_TABLE(table.object), 3, 0));
    EXPECT_TRUE(HasState(focused, ATK_STATE_FOCUSED));
    Ref before(atk_table_ref_at(ATK_TABLE(table.object), 2, 0));
    EXPECT_FALSE(HasState(before, ATK_STATE_FOCUSED));
}

TEST(ScreenReader, TheFolderTreesShownFoldersAreItemsWithTheirDepthAndHolder) {
    TempDir start;
    std::filesystem::create_directories(start / "inner/deepest");
    const res::DialogTemplate& tpl = *TallyleafResources().FindDialog(ids::IDD_FOLDER_CHOOSER);
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Directory...");
    DialogBuilder builder(dialog, tpl);
    builder.Fit();
    auto* folders = dynamic_cast<wxGenericDirCtrl*>(builder.Controls().at(ids::IDC_FOLDER_TREE));
    ASSERT_NE(folders, nullptr);
    folders->SetPath(ToWx(start / "inner"));
    dialog->Show();
    TakeEvents();

    Ref tree(Find(gtk_widget_get_accessible(dialog->GetHandle()),
                  [](AtkObject* o) { return atk_object_get_role(o) == ATK_ROLE_TREE; }));
    ASSERT_TRUE(tree) << "no tree in the dialog's accessible tree";
    EXPECT_EQ(Name(tree), "Folders");
    // Every item: the tree shows the folders beside each holder of the
    // chosen one, hundreds in a crowded temporary folder.
    auto named = [&](const std::string& name) {
        return Find(
            tree, [&](AtkObject* o) { return atk_object_get_role(o) == ATK_ROLE_TREE_ITEM && Name(o) == name; }, 1,
            std::numeric_limits<int>::max());
    };
    const std::string startName = std::filesystem::path(start.Path()).filename().string();
    Ref holder(named(startName));
    Ref inner(named("inner"));
    ASSERT_TRUE(holder);
    ASSERT_TRUE(inner);
    EXPECT_EQ(Related(inner, ATK_RELATION_NODE_CHILD_OF), std::vector<std::string>{startName});
    EXPECT_TRUE(HasState(holder, ATK_STATE_EXPANDED));
    EXPECT_TRUE(HasState(inner, ATK_STATE_SELECTED));
    Ref chosen(atk_selection_ref_selection(ATK_SELECTION(tree.object), 0));
    EXPECT_EQ(chosen.object, inner.object);
    EXPECT_EQ(Level(inner), Level(holder) + 1);
    // The chosen folder is opened: its own folder shows, one level deeper.
    EXPECT_TRUE(HasState(inner, ATK_STATE_EXPANDED));
    Ref deepest(named("deepest"));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(Level(deepest), Level(inner) + 1);
    EXPECT_EQ(atk_object_get_index_in_parent(deepest), atk_object_get_index_in_parent(inner) + 1);

    // Closed, it no longer shows it; the items read before are defunct.
    folders->GetTreeCtrl()->Collapse(folders->GetTreeCtrl()->GetSelection());
    TakeEvents();
    EXPECT_TRUE(HasState(inner, ATK_STATE_DEFUNCT));
    Ref innerNow(named("inner"));
    ASSERT_TRUE(innerNow);
    EXPECT_TRUE(HasState(innerNow, ATK_STATE_EXPANDABLE));
    EXPECT_FALSE(HasState(innerNow, ATK_STATE_EXPANDED));
    EXPECT_FALSE(Ref(named("deepest")));
    dialog->Destroy();
}

// Each text labels the control it stands beside in the template, and no
// other: a check box or button reads its own text.
TEST(ScreenReader, ControlsAreLabelledByTheTextBesideThem) {
    struct Case {
        int dialog, control;
        std::vector<std::string> labelledBy;
    };
    const std::vector<Case> cases = {
        {ids::IDD_TALLYLEAF_DIALOG, ids::IDC_SUBFOLDERS, {}},
        {ids::IDD_TALLYLEAF_DIALOG, ids::IDC_ITEMS_EDIT, {"Items:"}},
        {ids::IDD_TALLYLEAF_DIALOG, ids::IDC_PAGES_EDIT, {"Pages:"}},
        {ids::IDD_OPTIONS, ids::IDC_FILTER, {}},
        {ids::IDD_OPTIONS, ids::IDC_AUTO_REMOVE, {}},
        {ids::IDD_OPTIONS, ids::IDC_COUNT_SPACES, {}},
        {ids::IDD_OPTIONS, ids::IDC_THRESHOLD_WORDS, {"Pages with no text has to be less than or equal to:"}},
        {ids::IDD_OPTIONS, ids::IDC_COUNT_N_PAGES, {"limit that for first "}},
        {ids::IDD_SCRIPTING, ids::IDC_SCRIPT_PLACEHOLDER, {"Insert into Script:"}},
        {ids::IDD_SCRIPTING, ids::IDC_SCRIPT_CREATE_LIST, {}},
        {ids::IDD_SCRIPTING, ids::IDC_SCRIPT_END, {"Script to end with:   e.g. echo Done"}},
        {ids::IDD_UPDATE, ids::IDC_UPDATE_INTERVAL, {"Check for update every:"}},
    };
    std::map<int, std::map<int, wxWindow*>> built;
    std::vector<wxDialog*> dialogs;
    for (const Case& c : cases) {
        if (built.count(c.dialog)) continue;
        const res::DialogTemplate& tpl = *TallyleafResources().FindDialog(c.dialog);
        auto* dialog = new wxDialog(nullptr, wxID_ANY, ToWx(tpl.caption));
        built[c.dialog] = DialogBuilder::Build(dialog, tpl);
        dialog->Show();
        dialogs.push_back(dialog);
    }
    TakeEvents();  // wx ties texts to controls when idle
    for (const Case& c : cases) {
        SCOPED_TRACE("dialog " + std::to_string(c.dialog) + " control " + std::to_string(c.control));
        wxWindow* control = built[c.dialog].at(c.control);
        EXPECT_EQ(Related(Accessible(control), ATK_RELATION_LABELLED_BY), c.labelledBy);
        // The text box inside a combo box is labelled and named as the box.
        GtkWidget* widget = FocusWidget(control);
        if (GtkWidget* entry = GTK_IS_COMBO_BOX(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr) {
            AtkObject* text = gtk_widget_get_accessible(entry);
            EXPECT_EQ(Related(text, ATK_RELATION_LABELLED_BY), c.labelledBy);
            EXPECT_EQ(Name(text), Name(Accessible(control)));
            EXPECT_FALSE(Name(text).empty());
        }
    }
    for (wxDialog* dialog : dialogs) dialog->Destroy();
}

TEST(ScreenReader, AMessageBoxIsAnAlert) {
    AtkRole role = ATK_ROLE_INVALID;
    std::string name;
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxDialog*>(w); box && box->IsModal()) {
                AtkObject* accessible = gtk_widget_get_accessible(box->GetHandle());
                role = atk_object_get_role(accessible);
                name = Name(accessible);
                box->EndModal(wxID_OK);
            }
    });
    ShowMessageBox(nullptr, "The file could not be read.", "Tallyleaf", wxOK | wxICON_ERROR);
    EXPECT_EQ(role, ATK_ROLE_ALERT);
    EXPECT_EQ(name, "Tallyleaf");
}
