// Sorting the rows by a column.
#include <numeric>
#include <vector>

#include "app/core/list/partition_sort.h"
#include "app/core/list/sort_key.h"
#include "app/core/tallyleaf_core.h"

bool CTallyleafCore::SortRows(int column, bool /*ascending: every sort is ascending*/, int low, int high, bool mode) {
    if (column < 0 || column >= COLUMN_COUNT) return false;
    const int count = m_fileList.GetItemCount();
    // Minus one stands for the last row, so with 5 rows the range 0 to -1 becomes 0 to 4. An empty
    // list leaves high at -1, and the next test then refuses it before anything is allocated.
    if (high == -1) high = count - 1;
    if (low < 0 || high >= count || high <= low) return false;

    // Each key is built once from the model, not at every comparison.
    std::vector<SortKey> keys(static_cast<size_t>(count));
    // Keys sit at their row's own index and rows outside low to high keep default keys, so only
    // rows inside the range may be compared.
    for (int row = low; row <= high; ++row)
        keys[static_cast<size_t>(row)] = BuildSortKey(m_fileList.GetItemText(row, column), column, mode, m_nDivisor);

    // The sort permutes row numbers while the keys stay put, so the comparison can look up a key
    // by the row's old number.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    PartitionSort(order, low, high,
                  [&keys](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });

    // The model is touched only if some row moved: an order of 0, 2, 1 differs at index 1 and is
    // applied once, whole.
    for (int i = 0; i < count; ++i)
        if (order[static_cast<size_t>(i)] != i) {
            m_fileList.Reorder(order);  // highlights travel with their rows
            break;
        }
    return true;
}

// SortRows' answer is dropped, so a list of fewer than two rows is left as it is without a
// message.
void CTallyleafCore::SortWholeList(int column, bool mode) { SortRows(column, true, 0, -1, mode); }

void CTallyleafCore::OnSortByUse() { SortWholeList(COL_USE, false); }
void CTallyleafCore::OnSortByFilename() { SortWholeList(COL_FILENAME, false); }
void CTallyleafCore::OnSortByFileSize() { SortWholeList(COL_FILESIZE, false); }
void CTallyleafCore::OnSortByStatus() { SortWholeList(COL_STATUS, false); }
void CTallyleafCore::OnSortByPageCount() { SortWholeList(COL_PAGES, false); }
void CTallyleafCore::OnSortByWordCount() { SortWholeList(COL_WORDS, false); }
void CTallyleafCore::OnSortByColorPages() { SortWholeList(COL_COLOUR_PAGES, false); }
void CTallyleafCore::OnSortByGrayPages() { SortWholeList(COL_GRAY_PAGES, false); }
void CTallyleafCore::OnSortByCreated() { SortWholeList(COL_CREATED, false); }
void CTallyleafCore::OnSortByModified() { SortWholeList(COL_MODIFIED, false); }
// Mode true puts the remainder by m_nDivisor ahead of the page count: with a divisor of 3, counts
// 7, 3, 5 have remainders 1, 0, 2 and sort as 3, 7, 5.
void CTallyleafCore::OnSortByParity() { SortWholeList(COL_PAGES, true); }
void CTallyleafCore::OnSortByKeywords() { SortWholeList(COL_KEYWORDS, false); }
void CTallyleafCore::OnColumnClick(int column) { SortWholeList(column, false); }
