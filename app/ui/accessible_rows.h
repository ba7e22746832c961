// Rows that a screen reader can read in a control that draws them itself
// (the file list, the folder tree): the control's GTK widget is given an
// accessible of its own, a table of rows and cells or a tree of items,
// whose objects are made when a reader asks for them and read their texts
// from the control then. Nothing is made per row ahead of time.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <gtk/gtk.h>

// What the accessible reads: the control's rows as they are now.
class AccessibleRowsSource {
public:
    virtual ~AccessibleRowsSource() = default;
    virtual int RowCount() = 0;
    // 0 for a tree, whose items are read by their own text (column 0).
    virtual int ColumnCount() = 0;
    virtual std::string ColumnName(int column) = 0;
    virtual std::string Text(int row, int column) = 0;
    virtual bool IsSelected(int row) = 0;
    virtual void Select(int row, bool selected) = 0;
    // Every row at once (a tree may refuse to select them all).
    virtual void SelectAll(bool selected) = 0;
    virtual int SelectedCount() = 0;
    virtual std::vector<int> SelectedRows() = 0;
    // The n-th selected row from the top; -1 when there is none.
    virtual int NthSelected(int n) = 0;
    // The row the keys move from; -1 when none.
    virtual int FocusedRow() = 0;
    // A tree's items: depth from 1, the row of the item holding it (-1 at
    // the top), and whether it has items to show or shows them.
    virtual int Level(int /*row*/) { return 0; }
    virtual int ParentRow(int /*row*/) { return -1; }
    virtual bool IsExpandable(int /*row*/) { return false; }
    virtual bool IsExpanded(int /*row*/) { return false; }
};

class AccessibleRows {
public:
    enum class Shape { Table, Tree };
    // `widget` is the one that takes the focus; from now on it answers
    // with this accessible.
    AccessibleRows(GtkWidget* widget, AccessibleRowsSource& source, Shape shape);
    // Objects a reader still holds become defunct.
    ~AccessibleRows();
    AccessibleRows(const AccessibleRows&) = delete;
    AccessibleRows& operator=(const AccessibleRows&) = delete;

    // The rows from `from` on are other rows now (added, removed, moved):
    // objects made for them become defunct (from -1: the header row too).
    void RowsChanged(int from);
    // Tells the reader which row the keys are on now.
    void FocusMoved();
    void SelectionChanged();

    AtkObject* Object() const { return m_object; }

    // For the GObject side.
    AccessibleRowsSource* Source() { return &m_source; }
    Shape GetShape() const { return m_shape; }
    bool HasHeaderRow() { return m_shape == Shape::Table && m_source.ColumnCount() > 0; }
    // The object of a row (-1: the header row), made when first asked
    // for; a new reference.
    AtkObject* RefRow(int row);
    AtkObject* RefCell(int row, int column);
    void Forget(int row, AtkObject* object);

private:
    AccessibleRowsSource& m_source;
    Shape m_shape;
    AtkObject* m_object = nullptr;
    std::unordered_map<int, AtkObject*> m_rows;  // not owned: readers own them
    AtkObject* m_focused = nullptr;              // held: the object last said to have the focus
    std::vector<AtkObject*> m_held;              // the header row and its cells
};
