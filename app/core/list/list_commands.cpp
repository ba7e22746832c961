// Commands on the rows of the list: select, delete, reset, move, use flags.
#include <climits>
#include <vector>

#include "app/core/tallyleaf_core.h"

namespace {

// Takes a row's count back from a 32-bit total without wrapping.
void TakeBack(int& total, long long value) {
    // The subtraction runs in the wider type and is then held to the int range: a total of
    // -2147483648 less 1 stays -2147483648.
    long long result = static_cast<long long>(total) - value;
    total = static_cast<int>(result < INT_MIN ? INT_MIN : (result > INT_MAX ? INT_MAX : result));
}

}  // namespace

// Works from the row's texts, so callers must run it before they empty the page count or delete
// the row.
void CTallyleafCore::SubtractFromTotals(int row) {
    // A row whose page count is empty (never counted, or reset already) has
    // nothing left in the totals; its colour and gray texts stay after a
    // reset and must not be taken back twice.
    if (m_fileList.GetItemText(row, COL_PAGES).empty()) return;
    m_lTotalPages -= static_cast<long>(m_fileList.GetItemNumber(row, COL_PAGES));
    TakeBack(m_nTotalColourPages, m_fileList.GetItemNumber(row, COL_COLOUR_PAGES));
    TakeBack(m_nTotalGrayPages, m_fileList.GetItemNumber(row, COL_GRAY_PAGES));
}

void CTallyleafCore::OnSelectAll() {
    for (int row = 0; row < m_fileList.GetItemCount(); ++row) m_fileList.SetHighlighted(row, true);
}

void CTallyleafCore::OnClearAll() {
    m_fileList.DeleteAllItems();  // the totals stay as they are
    m_ui.UpdateMainWindow();
}

void CTallyleafCore::OnResetAllCounts() {
    m_lTotalPages = 0;
    m_nTotalColourPages = 0;
    m_nTotalGrayPages = 0;
    ShowTotals();
    m_ui.UpdateMainWindow();
    // With the page texts empty, SubtractFromTotals passes these rows over, so a later reset or
    // delete takes nothing from the zeroed totals.
    for (int row = 0; row < m_fileList.GetItemCount(); ++row) m_fileList.SetItemText(row, COL_PAGES, "");
}

// Turns the highlight into use flags before counting: with four rows and only row 1 highlighted,
// row 1 ends at "Yes" and the others at "No". The earlier flags are not restored.
void CTallyleafCore::OnRecountHighlighted() {
    // Checked before the flags are touched; otherwise a call without a highlight would set the
    // whole list to "No".
    if (m_fileList.GetHighlightedCount() == 0) return;
    for (int row = 0; row < m_fileList.GetItemCount(); ++row) m_fileList.SetItemText(row, COL_USE, "No");
    for (int row = m_fileList.GetNextHighlighted(-1); row >= 0; row = m_fileList.GetNextHighlighted(row)) {
        m_fileList.SetItemText(row, COL_USE, "Yes");
        m_fileList.SetItemText(row, COL_STATUS, "");
        m_fileList.SetItemText(row, COL_PAGES, "");
    }
    PumpMessages();
    OnCountFilesInList();
}

void CTallyleafCore::OnResetCount() {
    for (int row = m_fileList.GetNextHighlighted(-1); row >= 0; row = m_fileList.GetNextHighlighted(row)) {
        // The totals are corrected while the page text is still there. Emptying it below makes a
        // second reset harmless: 12 pages taken from 100 leave 88, and the next reset finds no
        // count and keeps 88.
        SubtractFromTotals(row);
        ShowTotals();
        m_ui.UpdateMainWindow();
        m_fileList.SetItemText(row, COL_STATUS, "Ready.");
        m_fileList.SetItemText(row, COL_PAGES, "");
    }
}

void CTallyleafCore::OnDeleteHighlighted() {
    std::vector<int> rows;
    for (int row = m_fileList.GetNextHighlighted(-1); row >= 0; row = m_fileList.GetNextHighlighted(row)) {
        SubtractFromTotals(row);
        // Row numbers are only gathered here and deleted together afterwards, because a deletion
        // inside the loop would shift the rows still to be visited.
        rows.push_back(row);
    }
    if (rows.empty()) return;
    LongOperation op(*this);
    m_fileList.DeleteItems(std::move(rows));
    m_ui.UpdateMainWindow();
    ShowTotals();
    PumpMessages();
}

void CTallyleafCore::OnDeleteKey() { OnDeleteHighlighted(); }

void CTallyleafCore::OnOpenHighlighted() {
    for (int row = m_fileList.GetNextHighlighted(-1); row >= 0; row = m_fileList.GetNextHighlighted(row))
        if (!m_ui.OpenWithDesktop(m_fileList.GetItemText(row, COL_FILENAME))) break;  // told once, not once a row
}

// The flag is kept as the column's text, and the four commands below differ only in the rows they
// reach and the word they write.
void CTallyleafCore::SetUse(bool highlightedOnly, const char* use) {
    for (int row = 0; row < m_fileList.GetItemCount(); ++row)
        if (!highlightedOnly || m_fileList.IsHighlighted(row)) m_fileList.SetItemText(row, COL_USE, use);
}

void CTallyleafCore::OnSetAllUseYes() { SetUse(false, "Yes"); }
void CTallyleafCore::OnSetAllUseNo() { SetUse(false, "No"); }
void CTallyleafCore::OnSetHighlightedUseYes() { SetUse(true, "Yes"); }
void CTallyleafCore::OnSetHighlightedUseNo() { SetUse(true, "No"); }

// Swaps the first highlighted row with the row `step` places away; further highlighted rows do not
// move.
void CTallyleafCore::MoveHighlightedRow(int step) {
    // Found before the highlights are cleared, since the search depends on them.
    const int row = m_fileList.GetNextHighlighted(-1);
    const int count = m_fileList.GetItemCount();
    for (int i = 0; i < count; ++i) m_fileList.SetHighlighted(i, false);
    const int target = row + step;
    // The row needs its own test: with nothing highlighted it is -1, and a step of 1 would give
    // target 0, which looks valid.
    if (row < 0 || count < 2 || target < 0 || target >= count) return;
    // Only the texts move; the row ids stay with the places.
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        // Holds the target's text during the exchange; on a move down that is the row below.
        std::string above = m_fileList.GetItemText(target, column);
        m_fileList.SetItemText(target, column, m_fileList.GetItemText(row, column));
        m_fileList.SetItemText(row, column, above);
    }
    m_fileList.SetHighlighted(target, true);
}

void CTallyleafCore::OnMoveUp() { MoveHighlightedRow(-1); }
void CTallyleafCore::OnMoveDown() { MoveHighlightedRow(1); }
void CTallyleafCore::OnMoveUpKey() { MoveHighlightedRow(-1); }
void CTallyleafCore::OnMoveDownKey() { MoveHighlightedRow(1); }

void CTallyleafCore::OnSubFoldersCheck(bool checked) { m_bScanSubFolders = checked ? 1 : 0; }

void CTallyleafCore::OnListRClick(int command) {
    if (m_fileList.GetHighlightedCount() == 0) return;  // no menu without a highlighted row
    ExecuteCommand(command);
}

// The argument is ignored: the first highlighted row is the one toggled.
void CTallyleafCore::OnListDblClk(int) {
    const int row = m_fileList.GetNextHighlighted(-1);
    if (row < 0) return;
    // A text other than "Yes", an empty one included, counts as not in use and so becomes "Yes".
    const bool inUse = m_fileList.GetItemText(row, COL_USE) == "Yes";
    m_fileList.SetItemText(row, COL_USE, inUse ? "No" : "Yes");
    m_fileList.SetItemText(row, COL_STATUS, inUse ? "" : "Ready.");
}
