// The list control as a view of the file-list model.
#pragma once

#include <wx/listctrl.h>

#include "app/core/list/file_list_model.h"

class CFileListView : public wxListCtrl, public FileListListener {
public:
    CFileListView(wxWindow* parent, wxWindowID id, CFileListModel& model, const wxPoint& pos, const wxSize& size);
    ~CFileListView() override;

    // The start-up adds the columns; the list has none until then.
    void SetUpColumns();

    // The width a column needs to show its header whole.
    int HeaderWidth(const wxString& header) const;

    // Repaints the header when the rows were scrolled sideways since it
    // was last drawn. The scroll position it was drawn for, in scroll units.
    void KeepHeaderInStep();
    int HeaderShownAt() const { return m_headerShownAt; }
    wxWindow* RowsWindow() const { return m_rows; }

    // Copies the control's selection into the model's highlight states.
    void SyncSelectionToModel();

    // Rows added and texts changed are shown when the window next shows
    // where it stands (a few times a second while rows arrive), not one
    // repaint each.
    bool RowsBehind() const { return m_bCountBehind || m_changedFirst <= m_changedLast; }
    void ShowRows();

    // FileListListener
    void OnRowInserted(int index) override;
    void OnRowDeleted(int index) override;
    void OnRowsDeleted(const std::vector<int>& indexes) override;
    void OnRowTextChanged(int index) override;
    void OnHighlightChanged(int index) override;
    void OnRowsReordered() override;

private:
    wxString OnGetItemText(long item, long column) const override;
    // Gives the control the model's highlights in one pass. The control
    // keeps one state for all rows and a list of the rows apart from it,
    // searched one by one for each row it is asked about: the rows listed
    // apart are the fewer kind, so that reading the selection back stays
    // linear.
    void SelectAsTheModel();
    void OnSelectionEvent(wxListEvent& event);

    CFileListModel& m_model;
    bool m_bSyncing = false;
    wxWindow* m_rows = nullptr;
    wxWindow* m_header = nullptr;
    int m_headerShownAt = 0;
    bool m_bCountBehind = false;  // the model has rows the control does not count yet
    int m_changedFirst = 0;       // rows whose texts changed since they were shown
    int m_changedLast = -1;
};
