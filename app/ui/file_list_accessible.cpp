/*
 * Answers screen readers' questions about the file list from the list control itself, and passes
 * the changes of the control and the model on to AccessibleRows. Questions come in through the
 * overrides and are answered afresh each time, with nothing cached here. Changes go out in three
 * ways: row changes at once, with the first row affected; focus moves at once; selection changes
 * gathered into one later call.
 */
#include "app/ui/file_list_accessible.h"

#include <algorithm>

#include "app/ui/accessible_rows.h"
#include "app/ui/file_list_view.h"
#include "app/ui/gtk_widgets.h"
#include "app/ui/wx_text.h"

namespace {

// Reads the rows as the control shows them (its count lags the model's
// while rows arrive); the model says which rows became others.
class FileListAccessible : public AccessibleRowsSource, public FileListListener {
public:
    FileListAccessible(CFileListView& view, CFileListModel& model)
        : m_view(view), m_model(model), m_rows(FocusWidget(view.RowsWindow()), *this, AccessibleRows::Shape::Table) {
        m_model.AddListener(this);
        m_view.Bind(wxEVT_LIST_ITEM_FOCUSED, &FileListAccessible::OnFocusEvent, this);
        m_view.Bind(wxEVT_LIST_ITEM_SELECTED, &FileListAccessible::OnSelectionEvent, this);
        m_view.Bind(wxEVT_LIST_ITEM_DESELECTED, &FileListAccessible::OnSelectionEvent, this);
        // The rows take the focus; wx may tell it to the list.
        m_view.Bind(wxEVT_SET_FOCUS, &FileListAccessible::OnFocusEvent, this);
        m_view.RowsWindow()->Bind(wxEVT_SET_FOCUS, &FileListAccessible::OnFocusEvent, this);
    }
    ~FileListAccessible() override {
        m_model.RemoveListener(this);
        m_view.Unbind(wxEVT_LIST_ITEM_FOCUSED, &FileListAccessible::OnFocusEvent, this);
        m_view.Unbind(wxEVT_LIST_ITEM_SELECTED, &FileListAccessible::OnSelectionEvent, this);
        m_view.Unbind(wxEVT_LIST_ITEM_DESELECTED, &FileListAccessible::OnSelectionEvent, this);
        m_view.Unbind(wxEVT_SET_FOCUS, &FileListAccessible::OnFocusEvent, this);
        m_view.RowsWindow()->Unbind(wxEVT_SET_FOCUS, &FileListAccessible::OnFocusEvent, this);
    }

    int RowCount() override { return static_cast<int>(m_view.GetItemCount()); }
    int ColumnCount() override { return m_view.GetColumnCount(); }
    std::string ColumnName(int column) override {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        // A column the control does not have gives an empty name.
        return m_view.GetColumn(column, item) ? FromWx(item.GetText()) : std::string();
    }
    std::string Text(int row, int column) override { return FromWx(m_view.GetItemText(row, column)); }
    bool IsSelected(int row) override { return m_view.GetItemState(row, wxLIST_STATE_SELECTED) != 0; }
    void Select(int row, bool selected) override {
        // The mask limits the change to the selected bit, so the focused row stays as it is.
        m_view.SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
    void SelectAll(bool selected) override {
        // All rows in one step, the model brought in step once.
        m_view.SetItemState(-1, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        // Called directly rather than left to events for each row. With 100 rows counted and 120
        // in the model, this first counts the other 20, and those not highlighted in the model
        // stay unselected.
        m_view.SyncSelectionToModel();
        SelectionChanged();
    }
    int SelectedCount() override { return m_view.GetSelectedItemCount(); }
    std::vector<int> SelectedRows() override {
        std::vector<int> rows;
        for (long row = m_view.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
             row = m_view.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(static_cast<int>(row));
        return rows;
    }
    int NthSelected(int n) override {
        long row = m_view.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        // With rows 2, 5 and 9 selected, n = 1 gives 5, and n = 3 runs off the end to -1.
        for (; row >= 0 && n > 0; --n) row = m_view.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        return static_cast<int>(row);
    }
    int FocusedRow() override {
        return static_cast<int>(m_view.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    }

    // FileListListener
    void OnRowInserted(int index) override { m_rows.RowsChanged(index); }
    void OnRowDeleted(int index) override { m_rows.RowsChanged(index); }
    void OnRowsDeleted(const std::vector<int>& indexes) override {
        // No order of the indexes is assumed: {7, 3, 5} tells row 3, as the rows from there on
        // have moved.
        if (!indexes.empty()) m_rows.RowsChanged(*std::min_element(indexes.begin(), indexes.end()));
    }
    void OnRowsReordered() override { m_rows.RowsChanged(0); }

private:
    void OnFocusEvent(wxEvent& event) {
        event.Skip();
        m_rows.FocusMoved();
    }
    void OnSelectionEvent(wxListEvent& event) {
        // The view bound the same events earlier, and wx calls the latest binding first: without
        // Skip the view would not copy the selection to the model.
        event.Skip();
        SelectionChanged();
    }
    // Told once for the rows of one command (Select All changes every row).
    void SelectionChanged() {
        if (m_selectionToTell) return;
        m_selectionToTell = true;
        m_view.CallAfter([this] {
            // Cleared before telling, so that a selection change made during the call queues
            // another one.
            m_selectionToTell = false;
            m_rows.SelectionChanged();
        });
    }

    CFileListView& m_view;
    CFileListModel& m_model;
    AccessibleRows m_rows;
    bool m_selectionToTell = false;
};

}  // namespace

// The helper belongs to the view: nothing else keeps the pointer, and the view's destroy event
// deletes it.
void MakeFileListReadable(CFileListView& view, CFileListModel& model) {
    auto* readable = new FileListAccessible(view, model);
    view.Bind(wxEVT_DESTROY, [&view, readable](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of child windows travel up to the view too; only its own may end the
        // helper.
        if (event.GetEventObject() == &view) delete readable;
    });
}
