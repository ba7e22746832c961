// Appending a file's row, and the running totals' tooltip.
#include <cstdio>

#include "app/core/list/file_times.h"
#include "app/core/list/regular_file.h"
#include "app/core/tallyleaf_core.h"

int CTallyleafCore::AddFileRow(const std::string& path, int use) {
    PumpMessages();
    int row = m_fileList.InsertItem(m_fileList.GetItemCount(), use == 1 ? "Yes" : "No");
    m_fileList.SetItemText(row, COL_FILENAME, path);

    // Only a regular file is opened, once, for its size and times: a FIFO or
    // a folder gets "0" and no times, and nothing waits on it.
    {
        RegularFile file(path);
        m_fileList.SetItemText(row, COL_FILESIZE, std::to_string(file.IsOpen() ? file.Size() : 0));
        m_fileList.SetItemText(row, COL_STATUS, "Ready.");
        m_fileList.SetItemText(row, COL_CREATED, GetCreatedTime(file));
        m_fileList.SetItemText(row, COL_MODIFIED, GetModifiedTime(file));
    }
    // The keywords cost a read of the file: they are read when something
    // first reads the cell (the window showing the row, a sort on the
    // column), and never where no window can show them.
    if (m_optionsDlg.m_bKeywords && m_ui.HasWindows()) m_fileList.DeferItemText(row, COL_KEYWORDS);

    m_ui.UpdateMainWindow();
    return 0;
}

std::string CTallyleafCore::GetTotalsTooltipText() const {
    char text[160];
    if (m_optionsDlg.m_bCountColourPages)
        std::snprintf(text, sizeof text, "Total pages: %ld\r\nTotal color pages: %d\r\nTotal BW Gray pages: %d",
                      m_lTotalPages, m_nTotalColourPages, m_nTotalGrayPages);
    else
        std::snprintf(text, sizeof text, "Total pages: %ld", m_lTotalPages);
    return text;
}

void CTallyleafCore::ShowTotals() { m_ui.SetTotalsTooltip(GetTotalsTooltipText()); }
