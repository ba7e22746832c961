/*
 * Answers ATK's questions about a table or tree by asking its AccessibleRowsSource, so that a
 * screen reader can walk rows the control draws itself. Row and cell objects are made when first
 * asked for and remembered by number without being held; each finds its data through its table's
 * owner pointer. When rows change, RowsChanged marks the objects from that number on as defunct
 * and forgets them, and later requests make new ones. FocusMoved and SelectionChanged tell the
 * reader what moved. A patched widget class getter hands out the table object in place of GTK's
 * own.
 */
#include "app/ui/accessible_rows.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <map>
#include <vector>

// Three GObject types: the control's accessible (a GtkContainerAccessible
// so that focus, place and size stay GTK's), a row (a table's row or a
// tree's item) and a table's cell. A row holds its table and a cell its row,
// so that a reader's reference keeps what it reads alive.

struct TlRowsAccessible {
    GtkContainerAccessible parent;
    AccessibleRows* owner;  // null once the control is gone
};
struct TlRowsAccessibleClass {
    GtkContainerAccessibleClass parent_class;
};

// The row number is set once, when the object is made, and is not renumbered later. A row whose
// number may no longer fit becomes defunct, and a new object takes its place.
struct TlRowAccessible {
    AtkObject parent;
    TlRowsAccessible* table;  // held
    int row;                  // -1: the header row
    gboolean defunct;
    std::vector<AtkObject*>* cells;  // made ones, not held: a cell holds its row
    AtkObject* holder;               // held: the item a tree item belongs to, once asked for
};
struct TlRowAccessibleClass {
    AtkObjectClass parent_class;
};

// A cell has no defunct flag of its own: it counts as gone once its row is defunct or the control
// is gone.
struct TlCellAccessible {
    AtkObject parent;
    TlRowAccessible* row;  // held
    int column;
};
struct TlCellAccessibleClass {
    AtkObjectClass parent_class;
};

namespace {

// Declared ahead because the type macros below name these functions before their definitions.
void TableInterfaceInit(AtkTableIface* iface);
void SelectionInterfaceInit(AtkSelectionIface* iface);
void TableCellInterfaceInit(AtkTableCellIface* iface);

}  // namespace

// The macro declares the class and instance init functions as static at file scope, so their
// definitions must stand outside the unnamed namespaces; inside one they would be different
// functions.
G_DEFINE_TYPE_WITH_CODE(TlRowsAccessible, tl_rows_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE, TableInterfaceInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, SelectionInterfaceInit))
G_DEFINE_TYPE(TlRowAccessible, tl_row_accessible, ATK_TYPE_OBJECT)
G_DEFINE_TYPE_WITH_CODE(TlCellAccessible, tl_cell_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE_CELL, TableCellInterfaceInit))

namespace {

// An interface pointer such as AtkTable* is the same instance as the object, so one checked cast
// serves all the callbacks. Null or an object of another type gives null.
TlRowsAccessible* AsTable(gpointer p) {
    return G_TYPE_CHECK_INSTANCE_TYPE(p, tl_rows_accessible_get_type()) ? static_cast<TlRowsAccessible*>(p) : nullptr;
}
TlRowAccessible* AsRow(gpointer p) {
    return G_TYPE_CHECK_INSTANCE_TYPE(p, tl_row_accessible_get_type()) ? static_cast<TlRowAccessible*>(p) : nullptr;
}
TlCellAccessible* AsCell(gpointer p) {
    return G_TYPE_CHECK_INSTANCE_TYPE(p, tl_cell_accessible_get_type()) ? static_cast<TlCellAccessible*>(p) : nullptr;
}

// Null here means that the control is gone or the object is no table; the callbacks then answer
// with nothing, zero or -1.
AccessibleRows* OwnerOf(gpointer table) {
    TlRowsAccessible* t = AsTable(table);
    return t ? t->owner : nullptr;
}
// The defunct test comes on top of the owner test because a row can be outdated while its control
// still lives.
AccessibleRows* OwnerOfRow(TlRowAccessible* row) { return row && !row->defunct ? row->table->owner : nullptr; }

// The widget is null once it has been destroyed, as OnWidgetDestroyed cuts the link; a reader may
// still hold the table then.
bool WidgetHasFocus(TlRowsAccessible* table) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(table));
    return widget && gtk_widget_has_focus(widget);
}

// The table's children: the header row first when there are columns.
int ChildToRow(AccessibleRows* owner, int child) { return owner->HasHeaderRow() ? child - 1 : child; }
// The inverse of ChildToRow. With a header, row -1 is child 0 and row 4 is child 5; without one
// the numbers are equal.
int RowToChild(AccessibleRows* owner, int row) { return owner->HasHeaderRow() ? row + 1 : row; }

// What rows and cells share: where they are and whether they are the
// selected or the focused row (the focus is on a tree's item, on the first
// cell of a table's row).
void AddRowStates(AtkStateSet* set, TlRowAccessible* row, bool takesFocus) {
    // A defunct row gets this one state and no other, since its number may now mean a different
    // row or none.
    AccessibleRows* owner = OwnerOfRow(row);
    if (!owner) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return;
    }
    // Transient goes with the table's manages-descendants state: readers are told of such children
    // through the table's signals and should not keep them for long.
    for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING,
                           ATK_STATE_TRANSIENT})
        atk_state_set_add_state(set, s);
    // The header row stops here: it can be neither selected nor focused, and the source must not
    // be asked about row -1.
    if (row->row < 0) return;
    AccessibleRowsSource* source = owner->Source();
    atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    if (source->IsSelected(row->row)) atk_state_set_add_state(set, ATK_STATE_SELECTED);
    // The source remembers a focused row even while the keyboard is elsewhere, so the widget's own
    // focus is tested as well.
    if (takesFocus && source->FocusedRow() == row->row && WidgetHasFocus(row->table))
        atk_state_set_add_state(set, ATK_STATE_FOCUSED);
}

// --- the control ---

gint TableChildCount(AtkObject* object) {
    // Maps the row count as if it were a row: the child index just past the last row is the number
    // of children. Five rows under a header give 6, without a header 5.
    AccessibleRows* owner = OwnerOf(object);
    return owner ? RowToChild(owner, owner->Source()->RowCount()) : 0;
}

AtkObject* TableRefChild(AtkObject* object, gint child) {
    AccessibleRows* owner = OwnerOf(object);
    // The count is 0 without an owner and includes the header, so child 0 passes and becomes row
    // -1 when there is a header.
    if (!owner || child < 0 || child >= TableChildCount(object)) return nullptr;
    return owner->RefRow(ChildToRow(owner, child));
}

AtkStateSet* TableRefStateSet(AtkObject* object) {
    // GTK's states for the widget come first, and the ones for rows are added to that set.
    AtkStateSet* set = ATK_OBJECT_CLASS(tl_rows_accessible_parent_class)->ref_state_set(object);
    AccessibleRows* owner = OwnerOf(object);
    if (owner) {
        atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
        // In a tree this state is left out, which matches the refusal to select everything further
        // down.
        if (owner->GetShape() == AccessibleRows::Shape::Table)
            atk_state_set_add_state(set, ATK_STATE_MULTISELECTABLE);
    }
    return set;
}

}  // namespace

static void tl_rows_accessible_class_init(TlRowsAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = TableChildCount;
    atk->ref_child = TableRefChild;
    atk->ref_state_set = TableRefStateSet;
}

// Until the constructor fills in the owner, any question is answered as for an empty table.
static void tl_rows_accessible_init(TlRowsAccessible* self) { self->owner = nullptr; }

namespace {

int RowCountOf(AtkTable* table) {
    AccessibleRows* owner = OwnerOf(table);
    return owner ? owner->Source()->RowCount() : 0;
}
int ColumnCountOf(AtkTable* table) {
    AccessibleRows* owner = OwnerOf(table);
    if (!owner) return 0;
    // A tree item has no cells of its own, so a tree counts as one column in which the item itself
    // is the cell; RefCell follows the same rule.
    return owner->GetShape() == AccessibleRows::Shape::Tree ? 1 : owner->Source()->ColumnCount();
}
bool InTable(AtkTable* table, gint row, gint column) {
    // Also stands in for the null test: without an owner both counts are 0 and no position passes.
    // Callers may therefore use OwnerOf(table) unchecked after it answers true.
    return row >= 0 && row < RowCountOf(table) && column >= 0 && column < ColumnCountOf(table);
}

AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
    if (!InTable(table, row, column)) return nullptr;
    return OwnerOf(table)->RefCell(row, column);
}

gboolean TableIsRowSelected(AtkTable* table, gint row) {
    // The row range is tested first, as it fails when the owner is null and so guards the call
    // behind it.
    return row >= 0 && row < RowCountOf(table) && OwnerOf(table)->Source()->IsSelected(row);
}

void TableInterfaceInit(AtkTableIface* iface) {
    iface->ref_at = TableRefAt;
    iface->get_n_rows = RowCountOf;
    iface->get_n_columns = ColumnCountOf;
    // Cells are numbered row by row, leaving the header out. With 3 columns, row 2 and column 1
    // give 2 * 3 + 1 = 7; the two functions below turn 7 back into row 7 / 3 = 2 and column 7 % 3
    // = 1.
    iface->get_index_at = [](AtkTable* table, gint row, gint column) -> gint {
        return InTable(table, row, column) ? row * ColumnCountOf(table) + column : -1;
    };
    iface->get_row_at_index = [](AtkTable* table, gint index) -> gint {
        // No columns must be caught before the division. The row test bounds the index from above:
        // with 3 columns and 4 rows, 11 is the last one accepted, as 12 / 3 is row 4.
        int columns = ColumnCountOf(table);
        return columns > 0 && index >= 0 && index / columns < RowCountOf(table) ? index / columns : -1;
    };
    iface->get_column_at_index = [](AtkTable* table, gint index) -> gint {
        int columns = ColumnCountOf(table);
        return columns > 0 && index >= 0 && index / columns < RowCountOf(table) ? index % columns : -1;
    };
    iface->get_column_description = [](AtkTable* table, gint column) -> const gchar* {
        // The header cell keeps the text alive as its name.
        AtkObject* header = atk_table_get_column_header(table, column);
        return header ? atk_object_get_name(header) : nullptr;
    };
    // ATK expects this header without a reference for the caller, unlike the functions whose names
    // begin with ref.
    iface->get_column_header = [](AtkTable* table, gint column) -> AtkObject* {
        AccessibleRows* owner = OwnerOf(table);
        if (!owner || !owner->HasHeaderRow() || column < 0 || column >= owner->Source()->ColumnCount()) return nullptr;
        AtkObject* header = owner->RefCell(-1, column);
        g_object_unref(header);  // the header row holds its cells as long as the control lives
        return header;
    };
    iface->is_row_selected = TableIsRowSelected;
    // Selection goes by whole rows, so a cell is selected exactly when its row is; the column is
    // only checked for range.
    iface->is_selected = [](AtkTable* table, gint row, gint column) -> gboolean {
        return InTable(table, row, column) && TableIsRowSelected(table, row);
    };
    // The caller frees the array with g_free. It may pass null to learn the count alone, and an
    // empty selection gives a null array.
    iface->get_selected_rows = [](AtkTable* table, gint** selected) -> gint {
        AccessibleRows* owner = OwnerOf(table);
        std::vector<int> rows = owner ? owner->Source()->SelectedRows() : std::vector<int>();
        if (selected) {
            *selected = rows.empty() ? nullptr : g_new(gint, rows.size());
            std::copy(rows.begin(), rows.end(), *selected);
        }
        return static_cast<gint>(rows.size());
    };
    iface->add_row_selection = [](AtkTable* table, gint row) -> gboolean {
        // An owner that is gone counts zero rows, so this test also keeps the next line from using
        // a null owner.
        if (row < 0 || row >= RowCountOf(table)) return FALSE;
        OwnerOf(table)->Source()->Select(row, true);
        return TRUE;
    };
    iface->remove_row_selection = [](AtkTable* table, gint row) -> gboolean {
        if (row < 0 || row >= RowCountOf(table)) return FALSE;
        OwnerOf(table)->Source()->Select(row, false);
        return TRUE;
    };
}

// The selection's children are the rows (the header row is never one).
int SelectionChildToRow(AtkSelection* selection, gint child) {
    // With a header, child 0 becomes row -1 and is turned down like a number past the end, so -1
    // covers every refusal.
    AccessibleRows* owner = OwnerOf(selection);
    if (!owner) return -1;
    int row = ChildToRow(owner, child);
    return row >= 0 && row < owner->Source()->RowCount() ? row : -1;
}

void SelectionInterfaceInit(AtkSelectionIface* iface) {
    iface->add_selection = [](AtkSelection* selection, gint child) -> gboolean {
        int row = SelectionChildToRow(selection, child);
        if (row < 0) return FALSE;
        OwnerOf(selection)->Source()->Select(row, true);
        return TRUE;
    };
    // The number here is a place among the selected rows, not a child index. With rows 2 and 5
    // selected in ascending order, 1 means row 5, so the source translates it and
    // SelectionChildToRow is not used.
    iface->remove_selection = [](AtkSelection* selection, gint nth) -> gboolean {
        AccessibleRows* owner = OwnerOf(selection);
        int row = owner ? owner->Source()->NthSelected(nth) : -1;
        if (row < 0) return FALSE;
        owner->Source()->Select(row, false);
        return TRUE;
    };
    iface->clear_selection = [](AtkSelection* selection) -> gboolean {
        AccessibleRows* owner = OwnerOf(selection);
        if (!owner) return FALSE;
        owner->Source()->SelectAll(false);
        return TRUE;
    };
    iface->select_all_selection = [](AtkSelection* selection) -> gboolean {
        AccessibleRows* owner = OwnerOf(selection);
        // Only a table is announced as multiselectable, so a tree refuses instead of selecting all
        // its items.
        if (!owner || owner->GetShape() != AccessibleRows::Shape::Table) return FALSE;
        owner->Source()->SelectAll(true);
        return TRUE;
    };
    iface->ref_selection = [](AtkSelection* selection, gint nth) -> AtkObject* {
        AccessibleRows* owner = OwnerOf(selection);
        int row = owner && nth >= 0 ? owner->Source()->NthSelected(nth) : -1;
        // RefRow's reference passes to the caller, as ATK asks of this function.
        return row >= 0 ? owner->RefRow(row) : nullptr;
    };
    iface->get_selection_count = [](AtkSelection* selection) -> gint {
        AccessibleRows* owner = OwnerOf(selection);
        return owner ? owner->Source()->SelectedCount() : 0;
    };
    iface->is_child_selected = [](AtkSelection* selection, gint child) -> gboolean {
        int row = SelectionChildToRow(selection, child);
        return row >= 0 && OwnerOf(selection)->Source()->IsSelected(row);
    };
}

// --- a row ---

const gchar* RowName(AtkObject* object) {
    TlRowAccessible* row = AsRow(object);
    AccessibleRows* owner = OwnerOfRow(row);
    // A name set on the object from outside wins, even on a defunct row. Otherwise only tree items
    // have a text here; a table's row leaves its text to its cells.
    if (object->name) return object->name;
    if (!owner || owner->GetShape() != AccessibleRows::Shape::Tree || row->row < 0) return nullptr;
    // The text lives as long as the row; it is read anew each time.
    std::string text = owner->Source()->Text(row->row, 0);
    // ATK's getter returns a borrowed string, so it is parked on the object. Storing under the
    // same key frees the string of the call before, so a caller that keeps a name must copy it.
    g_object_set_data_full(G_OBJECT(object), "tl-text", g_strdup(text.c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(object), "tl-text"));
}

gint RowChildCount(AtkObject* object) {
    TlRowAccessible* row = AsRow(object);
    AccessibleRows* owner = OwnerOfRow(row);
    // A tree item answers 0 because its text is its own name and RefCell would return the item
    // itself.
    if (!owner || owner->GetShape() != AccessibleRows::Shape::Table) return 0;
    return owner->Source()->ColumnCount();
}

AtkObject* RowRefChild(AtkObject* object, gint column) {
    TlRowAccessible* row = AsRow(object);
    // RowChildCount is 0 for a defunct row or a lost control, so past this test the owner is
    // there.
    if (column < 0 || column >= RowChildCount(object)) return nullptr;
    return OwnerOfRow(row)->RefCell(row->row, column);
}

gint RowIndexInParent(AtkObject* object) {
    TlRowAccessible* row = AsRow(object);
    AccessibleRows* owner = OwnerOfRow(row);
    return owner ? RowToChild(owner, row->row) : -1;
}

AtkStateSet* RowRefStateSet(AtkObject* object) {
    TlRowAccessible* row = AsRow(object);
    AtkStateSet* set = atk_state_set_new();
    AccessibleRows* owner = OwnerOfRow(row);
    // The focus belongs to the item itself in a tree; in a table this passes false, and
    // CellRefStateSet gives it to column 0.
    AddRowStates(set, row, owner && owner->GetShape() == AccessibleRows::Shape::Tree);
    // The source knows nothing of the header row, so neither question may be asked for it.
    if (owner && row->row >= 0) {
        if (owner->Source()->IsExpandable(row->row)) atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
        if (owner->Source()->IsExpanded(row->row)) atk_state_set_add_state(set, ATK_STATE_EXPANDED);
    }
    return set;
}

AtkAttributeSet* RowAttributes(AtkObject* object) {
    TlRowAccessible* row = AsRow(object);
    AccessibleRows* owner = OwnerOfRow(row);
    int level = owner && row->row >= 0 ? owner->Source()->Level(row->row) : 0;
    // A level of 0 or below means that there is none to tell, and null is ATK's empty attribute
    // set.
    if (level <= 0) return nullptr;
    // ATK's own function for freeing the set releases the entry and both strings with g_free,
    // hence the GLib allocations.
    auto* attribute = g_new(AtkAttribute, 1);
    attribute->name = g_strdup("level");
    attribute->value = g_strdup(std::to_string(level).c_str());
    return g_slist_append(nullptr, attribute);
}

AtkRelationSet* RowRefRelationSet(AtkObject* object) {
    AtkRelationSet* set = atk_relation_set_new();
    TlRowAccessible* row = AsRow(object);
    AccessibleRows* owner = OwnerOfRow(row);
    if (owner && owner->GetShape() == AccessibleRows::Shape::Tree && row->row >= 0) {
        // An item belongs to the item holding it, a top item to the tree.
        // A relation does not hold its target: the row does.
        int parentRow = owner->Source()->ParentRow(row->row);
        // Both branches give a reference that belongs to this row. RefRow may make the parent item
        // just for this, and that item would otherwise die with nobody holding it.
        AtkObject* parent = parentRow >= 0 ? owner->RefRow(parentRow) : ATK_OBJECT(g_object_ref(row->table));
        // The new parent is already held at this point, so it survives even when it is the same
        // object as the old holder.
        if (row->holder) g_object_unref(row->holder);
        row->holder = parent;
        atk_relation_set_add_relation_by_type(set, ATK_RELATION_NODE_CHILD_OF, parent);
    }
    return set;
}

void RowFinalize(GObject* object) {
    TlRowAccessible* row = AsRow(object);
    // The owner remembers rows without holding them, so a dying row must take itself out, or
    // RefRow would later hand out freed memory. A defunct row has been taken out already.
    if (AccessibleRows* owner = OwnerOfRow(row)) owner->Forget(row->row, ATK_OBJECT(object));
    // No cell can still point at this list: every living cell holds its row, so a row being
    // finalized has none.
    delete row->cells;
    if (row->holder) g_object_unref(row->holder);
    // Comes after the Forget step, which reaches the owner through the table; this may be the
    // table's last reference.
    g_object_unref(row->table);
    G_OBJECT_CLASS(tl_row_accessible_parent_class)->finalize(object);
}

}  // namespace

static void tl_row_accessible_class_init(TlRowAccessibleClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = RowFinalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = RowName;
    atk->get_n_children = RowChildCount;
    atk->ref_child = RowRefChild;
    atk->get_index_in_parent = RowIndexInParent;
    atk->ref_state_set = RowRefStateSet;
    atk->get_attributes = RowAttributes;
    atk->ref_relation_set = RowRefRelationSet;
}

static void tl_row_accessible_init(TlRowAccessible* self) {
    self->table = nullptr;
    self->row = 0;
    self->defunct = FALSE;
    // GObject hands out zeroed memory and runs no C++ constructors, so the vector is made by hand
    // here and deleted in RowFinalize.
    self->cells = new std::vector<AtkObject*>();
    self->holder = nullptr;
}

namespace {

// --- a cell ---

AccessibleRows* OwnerOfCell(TlCellAccessible* cell) { return cell ? OwnerOfRow(cell->row) : nullptr; }

const gchar* CellName(AtkObject* object) {
    TlCellAccessible* cell = AsCell(object);
    AccessibleRows* owner = OwnerOfCell(cell);
    if (!owner) return nullptr;
    int row = cell->row->row;
    // Row -1 is the header, whose text is the column's name rather than a value of the source's
    // rows.
    std::string text = row < 0 ? owner->Source()->ColumnName(cell->column) : owner->Source()->Text(row, cell->column);
    g_object_set_data_full(G_OBJECT(object), "tl-text", g_strdup(text.c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(object), "tl-text"));
}

gint CellIndexInParent(AtkObject* object) {
    TlCellAccessible* cell = AsCell(object);
    return OwnerOfCell(cell) ? cell->column : -1;
}

AtkStateSet* CellRefStateSet(AtkObject* object) {
    TlCellAccessible* cell = AsCell(object);
    AtkStateSet* set = atk_state_set_new();
    // In a table the first cell stands for the focused row, which matches FocusMoved announcing
    // column 0.
    AddRowStates(set, cell->row, cell->column == 0);
    return set;
}

void CellFinalize(GObject* object) {
    TlCellAccessible* cell = AsCell(object);
    // The slot in the row's list is emptied before the row is let go: this cell may hold the last
    // reference, and the list is deleted together with the row.
    std::vector<AtkObject*>& cells = *cell->row->cells;
    if (static_cast<std::size_t>(cell->column) < cells.size() && cells[cell->column] == ATK_OBJECT(object))
        cells[cell->column] = nullptr;
    g_object_unref(cell->row);
    G_OBJECT_CLASS(tl_cell_accessible_parent_class)->finalize(object);
}

}  // namespace

static void tl_cell_accessible_class_init(TlCellAccessibleClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = CellFinalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = CellName;
    atk->get_index_in_parent = CellIndexInParent;
    atk->ref_state_set = CellRefStateSet;
}

static void tl_cell_accessible_init(TlCellAccessible* self) {
    self->row = nullptr;
    self->column = 0;
}

namespace {

void TableCellInterfaceInit(AtkTableCellIface* iface) {
    iface->get_column_span = [](AtkTableCell*) -> gint { return 1; };
    iface->get_row_span = [](AtkTableCell*) -> gint { return 1; };
    iface->get_position = [](AtkTableCell* object, gint* row, gint* column) -> gboolean {
        TlCellAccessible* cell = AsCell(object);
        // A header cell has no position among the data rows and answers false, as does a defunct
        // one.
        if (!OwnerOfCell(cell) || cell->row->row < 0) return FALSE;
        if (row) *row = cell->row->row;
        if (column) *column = cell->column;
        return TRUE;
    };
    // The array releases its elements when it is freed, which is why it can take over RefCell's
    // reference. For a header or defunct cell it is empty, not null.
    iface->get_column_header_cells = [](AtkTableCell* object) -> GPtrArray* {
        GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
        TlCellAccessible* cell = AsCell(object);
        AccessibleRows* owner = OwnerOfCell(cell);
        if (owner && cell->row->row >= 0) g_ptr_array_add(headers, owner->RefCell(-1, cell->column));
        return headers;
    };
    // No column serves as a header for its row, so the answer is an empty array.
    iface->get_row_header_cells = [](AtkTableCell*) -> GPtrArray* {
        return g_ptr_array_new_with_free_func(g_object_unref);
    };
    iface->get_table = [](AtkTableCell* object) -> AtkObject* {
        TlCellAccessible* cell = AsCell(object);
        return OwnerOfCell(cell) ? ATK_OBJECT(g_object_ref(cell->row->table)) : nullptr;
    };
}

// The row of a row or of a cell.
TlRowAccessible* RowOf(AtkObject* object) {
    // FocusMoved may keep either kind, a cell in a table or an item in a tree; this lets
    // RowsChanged test both alike.
    TlCellAccessible* cell = AsCell(object);
    return cell ? cell->row : AsRow(object);
}

void MarkDefunct(AtkObject* object) {
    TlRowAccessible* row = AsRow(object);
    if (!row || row->defunct) return;
    // Set before the notices go out, so that a listener asking back at once already finds the row
    // and its cells defunct.
    row->defunct = TRUE;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    // The cells share the row's flag but are separate objects to a reader, so each one made so far
    // gets its own notice; slots never filled are null.
    for (AtkObject* cell : *row->cells)
        if (cell) atk_object_notify_state_change(cell, ATK_STATE_DEFUNCT, TRUE);
}

// GTK asks a widget's class for its accessible; the classes of the
// controls given one here answer with it, and with GTK's own for every
// other widget of the class.
GQuark AccessibleQuark() { return g_quark_from_static_string("tl-rows-accessible"); }

// Keyed by widget type, as the patch changes the class and not the single widget. It keeps what
// each patched class answered before.
std::map<GType, AtkObject* (*)(GtkWidget*)>& OriginalGetters() {
    static std::map<GType, AtkObject* (*)(GtkWidget*)> getters;
    return getters;
}

AtkObject* GetAccessible(GtkWidget* widget) {
    // Only a widget given an AccessibleRows carries this entry. After the widget is destroyed the
    // entry is gone, and the class's former getter answers.
    if (auto* mine = static_cast<AtkObject*>(g_object_get_qdata(G_OBJECT(widget), AccessibleQuark()))) return mine;
    // A class made from the patched one later inherits the patch.
    for (GType type = G_OBJECT_TYPE(widget); type; type = g_type_parent(type)) {
        // The search starts at the widget's own type and climbs, so the nearest patched class
        // decides which former getter is used.
        auto original = OriginalGetters().find(type);
        if (original != OriginalGetters().end()) return original->second(widget);
    }
    return nullptr;
}

void AnswerWithOwnAccessible(GtkWidget* widget) {
    GtkWidgetClass* klass = GTK_WIDGET_GET_CLASS(widget);
    // Already patched, directly or by inheritance. Storing GetAccessible as its own original would
    // make it call itself without end.
    if (klass->get_accessible == GetAccessible) return;
    GType type = G_OBJECT_TYPE(widget);
    // Stored before the class is changed, since the next line overwrites the only other copy of
    // the pointer.
    OriginalGetters()[type] = klass->get_accessible;
    klass->get_accessible = GetAccessible;
}

void OnWidgetDestroyed(GtkWidget* widget, gpointer) {
    if (auto* mine = static_cast<AtkObject*>(g_object_get_qdata(G_OBJECT(widget), AccessibleQuark())))
        gtk_accessible_set_widget(GTK_ACCESSIBLE(mine), nullptr);
    g_object_set_qdata(G_OBJECT(widget), AccessibleQuark(), nullptr);
}

}  // namespace

AccessibleRows::AccessibleRows(GtkWidget* widget, AccessibleRowsSource& source, Shape shape)
    : m_source(source), m_shape(shape) {
    // The reference from this creation is the one m_object keeps until the destructor; the widget
    // gets a second one below.
    m_object = ATK_OBJECT(g_object_new(tl_rows_accessible_get_type(), "widget", widget, nullptr));
    atk_object_initialize(m_object, widget);
    atk_object_set_role(m_object, shape == Shape::Table ? ATK_ROLE_TABLE : ATK_ROLE_TREE);
    // From here on the object's answers come from the source, which is kept by reference and must
    // outlive this AccessibleRows.
    AsTable(m_object)->owner = this;
    AnswerWithOwnAccessible(widget);
    // The widget holds the accessible as GTK's own are held, and lets it go
    // when it is destroyed; this side holds it too, until the control goes.
    g_object_set_qdata_full(G_OBJECT(widget), AccessibleQuark(), g_object_ref(m_object), g_object_unref);
    g_signal_connect(widget, "destroy", G_CALLBACK(OnWidgetDestroyed), nullptr);
}

AccessibleRows::~AccessibleRows() {
    // From -1 on means every row, the header included. This goes first: once rows are defunct they
    // no longer ask for the owner, and their finalizers skip Forget while the held references are
    // dropped below.
    RowsChanged(-1);
    if (m_focused) g_object_unref(m_focused);
    for (AtkObject* held : m_held) g_object_unref(held);
    // A reader may hold the table longer than the control lives; with a null owner it answers as
    // an empty one.
    AsTable(m_object)->owner = nullptr;
    g_object_unref(m_object);
}

AtkObject* AccessibleRows::RefRow(int row) {
    auto known = m_rows.find(row);
    // Asking twice for a living row gives the same object, so a reader can compare references.
    // Each call gives the caller a reference to release.
    if (known != m_rows.end()) return ATK_OBJECT(g_object_ref(known->second));
    auto* made = static_cast<TlRowAccessible*>(g_object_new(tl_row_accessible_get_type(), nullptr));
    // The row keeps the table alive, so reading table->owner from a row works even after the
    // control has gone.
    made->table = AsTable(g_object_ref(m_object));
    made->row = row;
    AtkObject* object = ATK_OBJECT(made);
    atk_object_set_parent(object, m_object);
    atk_object_set_role(object, m_shape == Shape::Tree ? ATK_ROLE_TREE_ITEM : ATK_ROLE_TABLE_ROW);
    // The header row and its cells live as long as the control: the table
    // hands its cells out without a reference.
    if (row < 0) m_held.push_back(ATK_OBJECT(g_object_ref(object)));
    // Stored without a reference: the one from creation goes to the caller, and RowFinalize
    // removes the entry when the last holder lets go.
    m_rows[row] = object;
    return object;
}

AtkObject* AccessibleRows::RefCell(int row, int column) {
    // Where there are no cells the row itself is the answer, so FocusMoved can ask for column 0 in
    // both shapes.
    if (m_shape == Shape::Tree || m_source.ColumnCount() == 0) return RefRow(row);
    AtkObject* rowObject = RefRow(row);
    TlRowAccessible* r = AsRow(rowObject);
    std::vector<AtkObject*>& cells = *r->cells;
    // Grown only as far as needed: asking an empty list for column 2 makes three slots, with 0 and
    // 1 null. It must come before the reference into the list is taken, as growing can move the
    // slots.
    if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column) + 1, nullptr);
    AtkObject*& cell = cells[static_cast<std::size_t>(column)];
    if (cell) {
        // The cell found already holds its row, so the reference RefRow just gave is surplus.
        g_object_unref(rowObject);
        return ATK_OBJECT(g_object_ref(cell));
    }
    auto* made = static_cast<TlCellAccessible*>(g_object_new(tl_cell_accessible_get_type(), nullptr));
    made->row = r;  // takes the reference
    made->column = column;
    cell = ATK_OBJECT(made);
    atk_object_set_parent(cell, rowObject);
    atk_object_set_role(cell, row < 0 ? ATK_ROLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL);
    if (row < 0) m_held.push_back(ATK_OBJECT(g_object_ref(cell)));
    return ATK_OBJECT(g_object_ref(cell));
}

void AccessibleRows::Forget(int row, AtkObject* object) {
    // The object is compared as well as the number, since a newer row may be stored under the same
    // number by the time an older one goes.
    auto known = m_rows.find(row);
    if (known != m_rows.end() && known->second == object) m_rows.erase(known);
}

void AccessibleRows::RowsChanged(int from) {
    if (m_rows.empty()) return;
    // A tree's rows are counted through the items shown above them.
    if (m_shape == Shape::Tree && from > 0) from = 0;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->first < from) {
            ++it;
            continue;
        }
        // Marked before it is forgotten. The object lives on for whoever holds it but answers as
        // defunct, and the next RefRow for this number makes a fresh one.
        MarkDefunct(it->second);
        it = m_rows.erase(it);
    }
    // Dropping the outdated object makes the next FocusMoved announce the focus anew, even when it
    // stays on the same row number.
    if (m_focused && RowOf(m_focused)->defunct) {
        g_object_unref(m_focused);
        m_focused = nullptr;
    }
}

void AccessibleRows::FocusMoved() {
    int row = m_source.FocusedRow();
    // Column 0 gives a table's first cell or the tree item itself. A focused row outside the
    // present rows counts as no focus.
    AtkObject* focused = row >= 0 && row < m_source.RowCount() ? RefCell(row, 0) : nullptr;
    // The same object means that nothing moved: the extra reference from RefCell is returned and
    // no notice goes out.
    if (focused == m_focused) {
        if (focused) g_object_unref(focused);
        return;
    }
    // The old place loses the focus before the new one gains it, so that a reader does not see two
    // focused rows.
    if (m_focused) {
        atk_object_notify_state_change(m_focused, ATK_STATE_FOCUSED, FALSE);
        g_object_unref(m_focused);
    }
    m_focused = focused;
    if (!focused) return;
    // The focused state is told only when the widget has the keyboard, as AddRowStates would
    // answer. The signal after it goes out in either case, to name the current row.
    if (WidgetHasFocus(AsTable(m_object))) atk_object_notify_state_change(focused, ATK_STATE_FOCUSED, TRUE);
    g_signal_emit_by_name(m_object, "active-descendant-changed", focused);
}

// The signal carries no row; a listener asks for the new selection through the selection functions
// above.
void AccessibleRows::SelectionChanged() { g_signal_emit_by_name(m_object, "selection-changed"); }
