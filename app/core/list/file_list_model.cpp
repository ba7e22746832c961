/*
 * Keeps the rows in a vector addressed by index, beside a map from row id to index that lets a row
 * be found after it has moved. Inserting, deleting and reordering change the vector first, then
 * the map, and tell the listeners last, so a listener that looks back into the model finds both in
 * step. A deferred cell is only a bit in its row until GetItemText runs the column's maker and
 * stores the result.
 */
#include "app/core/list/file_list_model.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

// Indexed by FileListColumn, so the entries must stay in the order of that enum.
const FileListColumnInfo kFileListColumns[COLUMN_COUNT] = {
    {"Use", 45},
    {"Filename", 260},
    {"File Size", 70},
    {"Status", 90},
    {"Pages Count", 75},
    {"Words Count", 75},
    {"Words On Every Page", 120},
    {"Pages With No Text Count", 120},
    {"Created", 120},
    {"Modified", 120},
    {"Words List", 320},
    {"Keywords", 200},
    {"Characters Count", 125},
    {"Color Pages Count", 125},
    {"BW/Gray Pages Count", 125},
};

namespace {
// GetItemText returns a reference, so the empty answer for a cell out of range needs storage that
// outlives the call.
const std::string kEmpty;
}

void CFileListModel::AddListener(FileListListener* listener) { m_listeners.push_back(listener); }

void CFileListModel::RemoveListener(FileListListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

// With a capacity of 100, asking for 101 rows reserves 200.
void CFileListModel::Reserve(size_t rows) {
    // Never less than doubling: lists added one after another still grow
    // in steps, not a move of every row for each.
    if (rows > m_rows.capacity()) m_rows.reserve(std::max(rows, 2 * m_rows.capacity()));
}

int CFileListModel::InsertItem(int index, const std::string& useText) {
    // A negative index also appends.
    if (index < 0 || index > GetItemCount()) index = GetItemCount();
    Row row;
    // Ids count up from 1 and are not reused, which leaves 0 free to mean "no row" in GetRowId.
    row.id = m_nextId++;
    row.texts[COL_USE] = useText;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    Reindex(index);
    Notify([index](FileListListener& l) { l.OnRowInserted(index); });
    return index;
}

bool CFileListModel::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) return false;
    // The id is read from the row, so its map entry has to go before the row does; Reindex would
    // not remove it.
    m_rowIndex.erase(m_rows[static_cast<size_t>(index)].id);
    m_rows.erase(m_rows.begin() + index);
    Reindex(index);
    Notify([index](FileListListener& l) { l.OnRowDeleted(index); });
    return true;
}

int CFileListModel::DeleteItems(std::vector<int> indexes) {
    const int count = GetItemCount();
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [count](int i) { return i < 0 || i >= count; }),
                  indexes.end());
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Nothing is notified in this case, and front() below needs at least one index.
    if (indexes.empty()) return 0;
    // Rows that stay move down over the gaps, in one pass.
    size_t kept = static_cast<size_t>(indexes.front());
    auto next = indexes.begin();
    // Deleting 1 and 3 from A B C D E starts with kept at 1: C moves to 1, E to 2, and the resize
    // to 3 drops the leftover tail.
    for (size_t i = kept; i < m_rows.size(); ++i) {
        if (next != indexes.end() && static_cast<size_t>(*next) == i) {
            m_rowIndex.erase(m_rows[i].id);
            ++next;
        } else {
            m_rows[kept++] = std::move(m_rows[i]);
        }
    }
    m_rows.resize(kept);
    // Rows before the first deleted one have not moved, so their map entries still hold.
    Reindex(indexes.front());
    Notify([&indexes](FileListListener& l) { l.OnRowsDeleted(indexes); });
    return static_cast<int>(indexes.size());
}

void CFileListModel::DeleteAllItems() {
    std::vector<int> all(m_rows.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    DeleteItems(std::move(all));
}

const std::string& CFileListModel::GetItemText(int row, int column) const {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= COLUMN_COUNT) return kEmpty;
    const Row& r = m_rows[static_cast<size_t>(row)];
    // The reference returned points into the row, so it is good only until the rows or this cell
    // change.
    if (r.deferred & (1u << column)) MakeDeferredText(row, column);
    return r.texts[static_cast<size_t>(column)];
}

void CFileListModel::SetItemText(int row, int column, const std::string& text) {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= COLUMN_COUNT) return;
    Row& r = m_rows[static_cast<size_t>(row)];
    // Without this the next read would run the maker and overwrite the text set here.
    r.deferred = static_cast<std::uint16_t>(r.deferred & ~(1u << column));
    r.texts[static_cast<size_t>(column)] = text;
    Notify([row](FileListListener& l) { l.OnRowTextChanged(row); });
}

void CFileListModel::SetCellMaker(int column, CellMaker make) {
    if (column >= 0 && column < COLUMN_COUNT) m_makers[static_cast<size_t>(column)] = std::move(make);
}

void CFileListModel::DeferItemText(int row, int column) {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= COLUMN_COUNT) return;
    // Without a maker the cell keeps its present text; a deferral would turn it empty on the first
    // read.
    if (!m_makers[static_cast<size_t>(column)]) return;
    Row& r = m_rows[static_cast<size_t>(row)];
    r.deferred = static_cast<std::uint16_t>(r.deferred | (1u << column));
}

bool CFileListModel::IsItemTextDeferred(int row, int column) const {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= COLUMN_COUNT) return false;
    return (m_rows[static_cast<size_t>(row)].deferred & (1u << column)) != 0;
}

void CFileListModel::MakeDeferredText(int row, int column) const {
    // Reading a cell does not change what the list holds, only when its
    // text is made; the row's storage is written here for that alone.
    auto& self = const_cast<CFileListModel&>(*this);
    Row& r = self.m_rows[static_cast<size_t>(row)];
    // Taken before the maker runs, because a maker that inserts or deletes rows can leave r
    // dangling.
    const RowId id = r.id;
    // The bit goes first: a maker that reads its own cell finds it empty.
    r.deferred = static_cast<std::uint16_t>(r.deferred & ~(1u << column));
    std::string text;
    try {
        text = m_makers[static_cast<size_t>(column)](row);
    } catch (...) {
        text.clear();  // a cell that cannot be made stays empty
    }
    // Should the maker have changed the list, the row is found again by its id.
    const int now = FindRow(id);
    // If the maker deleted the row, the text is dropped.
    if (now >= 0) self.m_rows[static_cast<size_t>(now)].texts[static_cast<size_t>(column)] = std::move(text);
}

long long CFileListModel::GetItemNumber(int row, int column) const {
    return ReadLeadingNumber(GetItemText(row, column));
}

bool CFileListModel::IsHighlighted(int row) const {
    return row >= 0 && row < GetItemCount() && m_rows[static_cast<size_t>(row)].highlighted;
}

void CFileListModel::SetHighlighted(int row, bool on) {
    if (row < 0 || row >= GetItemCount()) return;
    // Listeners hear only of real changes.
    if (m_rows[static_cast<size_t>(row)].highlighted == on) return;
    m_rows[static_cast<size_t>(row)].highlighted = on;
    Notify([row](FileListListener& l) { l.OnHighlightChanged(row); });
}

int CFileListModel::GetHighlightedCount() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.highlighted; }));
}

int CFileListModel::GetNextHighlighted(int after) const {
    // Anything below -1 also starts the search at row 0.
    for (int i = std::max(after + 1, 0); i < GetItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)].highlighted) return i;
    return -1;
}

RowId CFileListModel::GetRowId(int row) const {
    return (row >= 0 && row < GetItemCount()) ? m_rows[static_cast<size_t>(row)].id : 0;
}

int CFileListModel::FindRow(RowId id) const {
    auto found = m_rowIndex.find(id);
    return found == m_rowIndex.end() ? -1 : found->second;
}

// Only adds or updates entries, so whoever deletes a row erases its id first. Callers pass the
// lowest index whose row changed.
void CFileListModel::Reindex(int first) {
    for (int i = std::max(first, 0); i < GetItemCount(); ++i) m_rowIndex[m_rows[static_cast<size_t>(i)].id] = i;
}

// Each entry of order is the old index of the row that ends up there: {2, 0, 1} turns A B C into C
// A B. Every index must occur exactly once, since rows are moved out of the old vector.
void CFileListModel::Reorder(const std::vector<int>& order) {
    if (order.size() != m_rows.size()) throw std::invalid_argument("Reorder: not a permutation");
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (int index : order) rows.push_back(std::move(m_rows.at(static_cast<size_t>(index))));
    m_rows = std::move(rows);
    Reindex(0);
    Notify([](FileListListener& l) { l.OnRowsReordered(); });
}

long long ReadLeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // One sign at most is taken: " -12 pages" reads as -12, "+-5" as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, so value never overflows: after 922337203685477580 a final 7
        // still fits and gives LLONG_MAX, while an 8 saturates, which for a negative text is
        // exactly LLONG_MIN.
        if (value > (LLONG_MAX - digit) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
