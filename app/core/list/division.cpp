// Sorting and selecting rows by the remainder of their page count.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnSortByRemainder() {
    // A divisor of 0 means nothing to sort by: the list stays as it is.
    if (m_divisionDlg.DoModal() == IDOK && m_divisionDlg.m_nNumber != 0) {
        m_nDivisor = m_divisionDlg.m_nNumber;
        SortRows(COL_PAGES, true, 0, -1, true);
    }
    m_nDivisor = 0;
}

void CTallyleafCore::OnSelectByRemainder() {
    if (m_divisionDlg.DoModal() != IDOK) return;
    const long long n = m_divisionDlg.m_nNumber;
    if (n == 0) return;  // no division by 0: the highlights stay as they are
    // The rows highlighted are those whose remainder (with the sign of the
    // page count) equals n - r: the pages missing to the next multiple.
    const long long wanted = n - m_divisionDlg.m_nRemainder;
    for (int row = 0; row < m_fileList.GetItemCount(); ++row) {
        long long pages = m_fileList.GetItemNumber(row, COL_PAGES);
        long long remainder = n == -1 ? 0 : pages % n;
        m_fileList.SetHighlighted(row, remainder == wanted);
    }
}
