// The file list: per row fifteen cell texts (bytes, not necessarily UTF-8),
// the highlight state and an id that stays with the row while it moves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

enum FileListColumn {
    COL_USE = 0,
    COL_FILENAME = 1,
    COL_FILESIZE = 2,
    COL_STATUS = 3,
    COL_PAGES = 4,
    COL_WORDS = 5,
    COL_WORDS_ON_EVERY_PAGE = 6,
    COL_NO_TEXT_PAGES = 7,
    COL_CREATED = 8,
    COL_MODIFIED = 9,
    COL_WORDS_LIST = 10,
    COL_KEYWORDS = 11,
    COL_CHARACTERS = 12,
    COL_COLOUR_PAGES = 13,
    COL_GRAY_PAGES = 14,
    COLUMN_COUNT = 15,
};

struct FileListColumnInfo {
    const char* header;
    int width;
};
extern const FileListColumnInfo kFileListColumns[COLUMN_COUNT];

// Told of every change, so that a view can follow the model.
class FileListListener {
public:
    virtual ~FileListListener() = default;
    virtual void OnRowInserted(int /*index*/) {}
    virtual void OnRowDeleted(int /*index*/) {}
    // Many rows went at once; indexes are where they stood, ascending, and
    // the model already holds the rows that stay. Unless overridden, heard
    // as one deletion after another from the last.
    virtual void OnRowsDeleted(const std::vector<int>& indexes) {
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) OnRowDeleted(*it);
    }
    virtual void OnRowTextChanged(int /*index*/) {}
    virtual void OnHighlightChanged(int /*index*/) {}
    virtual void OnRowsReordered() {}  // rows moved: texts and highlights of any row
};

using RowId = std::uint64_t;

class CFileListModel {
public:
    struct Row {
        RowId id = 0;
        bool highlighted = false;
        // Columns whose text is made when first read (a bit a column).
        std::uint16_t deferred = 0;
        std::array<std::string, COLUMN_COUNT> texts;
    };
    static_assert(COLUMN_COUNT <= 16, "a bit of Row::deferred a column");

    // Makes the text of a deferred cell of a column from its row's index.
    using CellMaker = std::function<std::string(int row)>;

    void AddListener(FileListListener* listener);
    void RemoveListener(FileListListener* listener);

    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    // Room for this many rows in all, made before a list of known length
    // is added so that the rows are not moved again and again as it grows.
    void Reserve(size_t rows);
    // Inserts an empty row at index (clamped to the end); returns its index.
    int InsertItem(int index, const std::string& useText);
    bool DeleteItem(int index);
    // Deletes the rows at the given indexes (any order, repeats and indexes
    // out of range ignored) in one pass, with one notification. Returns how
    // many went.
    int DeleteItems(std::vector<int> indexes);
    void DeleteAllItems();

    // A deferred cell is made here, on its first reading, and keeps that
    // text; no listener hears of it, as it was the cell's text all along.
    const std::string& GetItemText(int row, int column) const;
    void SetItemText(int row, int column, const std::string& text);

    // Cells whose text costs a file read can be left until something reads
    // them (a view showing the row, a sort on the column). A column needs its
    // maker before any of its cells is deferred; setting the cell's text
    // ends the deferral.
    void SetCellMaker(int column, CellMaker make);
    void DeferItemText(int row, int column);
    bool IsItemTextDeferred(int row, int column) const;
    // A cell read as a number the way atoi reads it, without the 32-bit cut.
    long long GetItemNumber(int row, int column) const;

    bool IsHighlighted(int row) const;
    void SetHighlighted(int row, bool on);
    int GetHighlightedCount() const;
    // The next highlighted row after `after` (-1 for the first), or -1.
    int GetNextHighlighted(int after) const;

    RowId GetRowId(int row) const;
    int FindRow(RowId id) const;  // -1 when the row is gone; constant time

    // Puts the rows in the given order (a permutation of the indexes).
    void Reorder(const std::vector<int>& order);

private:
    template <typename F>
    void Notify(F&& f) {
        for (FileListListener* l : m_listeners) f(*l);
    }

    // Brings the index up to date for the rows from `first` on.
    void Reindex(int first);

    // Makes the deferred cell; const because reading it does (see GetItemText).
    void MakeDeferredText(int row, int column) const;

    std::vector<Row> m_rows;
    std::array<CellMaker, COLUMN_COUNT> m_makers;
    std::unordered_map<RowId, int> m_rowIndex;  // where each row stands
    RowId m_nextId = 1;
    std::vector<FileListListener*> m_listeners;
};

// atoi's reading of a text: optional blanks and sign, then leading digits;
// 0 when there are none. Saturates instead of wrapping.
long long ReadLeadingNumber(const std::string& text);
