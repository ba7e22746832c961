#include "app/ui/file_list_view.h"

#include <algorithm>
#include <vector>

#include "app/ui/wx_text.h"

CFileListView::CFileListView(wxWindow* parent, wxWindowID id, CFileListModel& model, const wxPoint& pos,
                             const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_SUNKEN | wxLC_HRULES | wxLC_VRULES),
      m_model(model) {
    SetItemCount(m_model.GetItemCount());
    m_model.AddListener(this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CFileListView::OnSelectionEvent, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CFileListView::OnSelectionEvent, this);

    // The rows scroll inside a child of their own, below a header window.
    // A wheel or touchpad scrolls the rows without telling the header, so
    // the header is brought in step whenever the rows' place changed.
    m_rows = GetTargetWindow();
    for (wxWindow* child : GetChildren())
        if (child != m_rows) m_header = child;
    if (m_rows) {
        m_rows->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
            event.Skip();
            CallAfter(&CFileListView::KeepHeaderInStep);
        });
        m_rows->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            event.Skip();
            CallAfter(&CFileListView::KeepHeaderInStep);
        });
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            KeepHeaderInStep();
        });
    }
}

void CFileListView::KeepHeaderInStep() {
    if (!m_rows || !m_header) return;
    int x = GetViewStart().x;
    if (x == m_headerShownAt) return;
    m_headerShownAt = x;
    m_header->Refresh();
    m_header->Update();
}

int CFileListView::HeaderWidth(const wxString& header) const {
    return GetTextExtent(header).x + 4 * GetCharWidth();
}

CFileListView::~CFileListView() { m_model.RemoveListener(this); }

void CFileListView::SetUpColumns() {
    if (GetColumnCount() > 0) return;
    // A column starts at least as wide as its header, in this desktop's font.
    for (int c = 0; c < COLUMN_COUNT; ++c)
        AppendColumn(kFileListColumns[c].header, wxLIST_FORMAT_LEFT,
                     std::max(kFileListColumns[c].width, HeaderWidth(kFileListColumns[c].header)));
}

wxString CFileListView::OnGetItemText(long item, long column) const {
    return ToWx(m_model.GetItemText(static_cast<int>(item), static_cast<int>(column)));
}

void CFileListView::OnSelectionEvent(wxListEvent& event) {
    SyncSelectionToModel();
    event.Skip();
}

void CFileListView::SyncSelectionToModel() {
    if (m_bSyncing) return;
    ShowRows();  // a row the control does not count yet would lose its highlight
    m_bSyncing = true;
    std::vector<char> selected(static_cast<size_t>(m_model.GetItemCount()), 0);
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0 && i < m_model.GetItemCount();
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected[static_cast<size_t>(i)] = 1;
    for (int row = 0; row < m_model.GetItemCount(); ++row) m_model.SetHighlighted(row, selected[static_cast<size_t>(row)] != 0);
    m_bSyncing = false;
}

void CFileListView::ShowRows() {
    if (m_bCountBehind) {
        const long shown = GetItemCount();
        SetItemCount(m_model.GetItemCount());
        // Rows the control had not counted take the state it keeps for all
        // rows, "selected" once every row was: they get the model's.
        if (shown < GetItemCount() && GetItemState(shown, wxLIST_STATE_SELECTED)) {
            m_bSyncing = true;
            for (long row = shown; row < GetItemCount(); ++row)
                if (!m_model.IsHighlighted(static_cast<int>(row))) SetItemState(row, 0, wxLIST_STATE_SELECTED);
            m_bSyncing = false;
        }
        Refresh();  // a row may have come in above others
    } else if (m_changedFirst <= m_changedLast && m_changedFirst < GetItemCount()) {
        RefreshItems(m_changedFirst, std::min(m_changedLast, static_cast<int>(GetItemCount()) - 1));
    }
    m_bCountBehind = false;
    m_changedFirst = 0;
    m_changedLast = -1;
}

void CFileListView::OnRowInserted(int) { m_bCountBehind = true; }

void CFileListView::OnRowDeleted(int) {
    // The control shifts its selection states with the rows on its own only
    // for real rows; a virtual list is brought back in step from the model.
    m_bSyncing = true;
    SetItemCount(m_model.GetItemCount());
    m_bSyncing = false;
    SelectAsTheModel();
    m_bCountBehind = false;
    m_changedFirst = 0;
    m_changedLast = -1;
    Refresh();
}

void CFileListView::OnRowsDeleted(const std::vector<int>& indexes) {
    if (!indexes.empty()) OnRowDeleted(indexes.front());
}

void CFileListView::OnRowTextChanged(int index) {
    if (m_changedFirst > m_changedLast) {
        m_changedFirst = m_changedLast = index;
    } else {
        m_changedFirst = std::min(m_changedFirst, index);
        m_changedLast = std::max(m_changedLast, index);
    }
}

void CFileListView::OnHighlightChanged(int index) {
    if (m_bSyncing) return;
    ShowRows();
    if (index >= GetItemCount()) return;
    m_bSyncing = true;
    SetItemState(index, m_model.IsHighlighted(index) ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    // Every row or none: one state for all, and no row listed apart.
    const int selected = GetSelectedItemCount();
    if (selected == 0 || selected == GetItemCount())
        SetItemState(-1, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    m_bSyncing = false;
}

void CFileListView::OnRowsReordered() {
    ShowRows();
    SelectAsTheModel();
    Refresh();
}

void CFileListView::SelectAsTheModel() {
    const int rows = std::min(m_model.GetItemCount(), static_cast<int>(GetItemCount()));
    int highlighted = 0;
    for (int row = 0; row < rows; ++row) highlighted += m_model.IsHighlighted(row) ? 1 : 0;
    const bool most = highlighted * 2 > rows;
    m_bSyncing = true;
    SetItemState(-1, most ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    for (int row = 0; row < rows; ++row)
        if (m_model.IsHighlighted(row) != most) SetItemState(row, most ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_bSyncing = false;
}
