/*
 * Flattens the open part of a tree control into numbered rows for AccessibleRows. A row number is
 * an index into m_shown, which Shown() fills by walking the tree, with the depths side by side in
 * m_levels. Tree events only mark the lists stale, and the next question that needs rows walks the
 * tree again. Selection, focus and open state are not kept but asked of the tree each time.
 */
#include "app/ui/folder_tree_accessible.h"

#include <wx/treectrl.h>

#include <algorithm>
#include <vector>

#include "app/ui/accessible_rows.h"
#include "app/ui/gtk_widgets.h"
#include "app/ui/wx_text.h"

namespace {

// The items shown, top to bottom, worked out again after the tree opened,
// closed or lost items.
class FolderTreeAccessible : public AccessibleRowsSource {
public:
    explicit FolderTreeAccessible(wxTreeCtrl& tree)
        : m_tree(tree), m_rows(FocusWidget(&tree), *this, AccessibleRows::Shape::Tree) {
        m_tree.Bind(wxEVT_TREE_ITEM_EXPANDED, &FolderTreeAccessible::OnShownChanged, this);
        m_tree.Bind(wxEVT_TREE_ITEM_COLLAPSED, &FolderTreeAccessible::OnShownChanged, this);
        m_tree.Bind(wxEVT_TREE_DELETE_ITEM, &FolderTreeAccessible::OnShownChanged, this);
        m_tree.Bind(wxEVT_TREE_SEL_CHANGED, &FolderTreeAccessible::OnSelectionChanged, this);
        m_tree.Bind(wxEVT_SET_FOCUS, &FolderTreeAccessible::OnFocus, this);
    }
    ~FolderTreeAccessible() override {
        m_tree.Unbind(wxEVT_TREE_ITEM_EXPANDED, &FolderTreeAccessible::OnShownChanged, this);
        m_tree.Unbind(wxEVT_TREE_ITEM_COLLAPSED, &FolderTreeAccessible::OnShownChanged, this);
        m_tree.Unbind(wxEVT_TREE_DELETE_ITEM, &FolderTreeAccessible::OnShownChanged, this);
        m_tree.Unbind(wxEVT_TREE_SEL_CHANGED, &FolderTreeAccessible::OnSelectionChanged, this);
        m_tree.Unbind(wxEVT_SET_FOCUS, &FolderTreeAccessible::OnFocus, this);
    }

    int RowCount() override { return static_cast<int>(Shown().size()); }
    int ColumnCount() override { return 0; }
    std::string ColumnName(int) override { return {}; }
    std::string Text(int row, int) override { return FromWx(m_tree.GetItemText(Item(row))); }
    bool IsSelected(int row) override { return m_tree.IsSelected(Item(row)); }
    // Clearing a row that is not the chosen one does nothing, so it cannot drop another row's
    // selection.
    void Select(int row, bool selected) override {
        if (selected)
            m_tree.SelectItem(Item(row));
        else if (m_tree.IsSelected(Item(row)))
            m_tree.UnselectAll();  // one folder at most is chosen
    }
    void SelectAll(bool selected) override {
        if (!selected) m_tree.UnselectAll();
    }
    int SelectedCount() override { return m_tree.GetSelection().IsOk() ? 1 : 0; }
    std::vector<int> SelectedRows() override {
        int row = RowOf(m_tree.GetSelection());
        return row >= 0 ? std::vector<int>{row} : std::vector<int>();
    }
    int NthSelected(int n) override { return n == 0 ? RowOf(m_tree.GetSelection()) : -1; }
    int FocusedRow() override { return RowOf(m_tree.GetFocusedItem()); }
    int Level(int row) override {
        // Called for its effect: it brings m_levels up to date before the lookup.
        Shown();
        return m_levels[static_cast<std::size_t>(row)];
    }
    // Gives -1 for a top row: a shown root has no parent, and a hidden root is not among the rows.
    int ParentRow(int row) override { return RowOf(m_tree.GetItemParent(Item(row))); }
    // True also for a folder marked as having children that are not added yet.
    bool IsExpandable(int row) override { return m_tree.ItemHasChildren(Item(row)); }
    bool IsExpanded(int row) override { return m_tree.IsExpanded(Item(row)); }

private:
    const std::vector<wxTreeItemId>& Shown() {
        if (m_stale) {
            m_shown.clear();
            m_levels.clear();
            wxTreeItemId root = m_tree.GetRootItem();
            if (root.IsOk()) {
                // A hidden root is no row itself, so its children start at level 1 and are added
                // without asking whether it is open.
                if (m_tree.HasFlag(wxTR_HIDE_ROOT))
                    AddChildren(root, 1);
                else
                    Add(root, 1);
            }
            m_stale = false;
        }
        return m_shown;
    }
    // Puts an item before its open branches: an open A holding a closed B and an open C with D
    // inside gives A, B, C, D at levels 1, 2, 2, 3.
    void Add(const wxTreeItemId& item, int level) {
        m_shown.push_back(item);
        m_levels.push_back(level);
        if (m_tree.IsExpanded(item)) AddChildren(item, level + 1);
    }
    void AddChildren(const wxTreeItemId& parent, int level) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_tree.GetFirstChild(parent, cookie); child.IsOk();
             child = m_tree.GetNextChild(parent, cookie))
            Add(child, level);
    }
    // The row must lie between 0 and RowCount() - 1; it is not checked here.
    wxTreeItemId Item(int row) { return Shown()[static_cast<std::size_t>(row)]; }
    // Searches from the top, and gives -1 for an invalid id as well as for an item inside a closed
    // folder.
    int RowOf(const wxTreeItemId& item) {
        if (!item.IsOk()) return -1;
        const std::vector<wxTreeItemId>& shown = Shown();
        auto found = std::find(shown.begin(), shown.end(), item);
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }

    void OnShownChanged(wxTreeEvent& event) {
        event.Skip();
        // Set before RowsChanged, so that rows asked for during that call are walked anew.
        m_stale = true;
        m_rows.RowsChanged(0);
    }
    void OnSelectionChanged(wxTreeEvent& event) {
        event.Skip();
        m_rows.SelectionChanged();
        m_rows.FocusMoved();
    }
    void OnFocus(wxFocusEvent& event) {
        event.Skip();
        m_rows.FocusMoved();
    }

    wxTreeCtrl& m_tree;
    std::vector<wxTreeItemId> m_shown;
    std::vector<int> m_levels;
    bool m_stale = true;
    // Declared last: built after the lists and the flag it may ask for through *this, and
    // destroyed before them.
    AccessibleRows m_rows;
};

}  // namespace

void MakeFolderTreeReadable(wxTreeCtrl& tree) {
    auto* readable = new FolderTreeAccessible(tree);
    tree.Bind(wxEVT_DESTROY, [&tree, readable](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == &tree) delete readable;
    });
}
