#include "app/ui/gtk_widgets.h"

#include <wx/dirctrl.h>
#include <wx/listctrl.h>

#include <gtk/gtk.h>

GtkWidget* FocusWidget(wxWindow* control) {
    GtkWidget* widget = control ? control->GetHandle() : nullptr;
    if (widget && GTK_IS_SCROLLED_WINDOW(widget)) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child) return child;
    }
    return widget;
}

namespace {

// The text box of a combo box that takes typing; null for any other control.
GtkWidget* ComboEntry(GtkWidget* widget) {
    if (!widget || !GTK_IS_COMBO_BOX(widget) || !gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget))) return nullptr;
    return gtk_bin_get_child(GTK_BIN(widget));
}

void SetName(GtkWidget* widget, const wxString& name) {
    if (AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr)
        atk_object_set_name(accessible, name.utf8_str().data());
}

// Drops a relation that GTK worked out from an earlier label and keeps.
void ForgetLabelRelation(GtkWidget* label, GtkWidget* control) {
    AtkObject* labelAccessible = gtk_widget_get_accessible(label);
    for (GtkWidget* target : {control, ComboEntry(control)}) {
        if (!target) continue;
        AtkObject* targetAccessible = gtk_widget_get_accessible(target);
        atk_object_remove_relationship(labelAccessible, ATK_RELATION_LABEL_FOR, targetAccessible);
        atk_object_remove_relationship(targetAccessible, ATK_RELATION_LABELLED_BY, labelAccessible);
    }
}

}  // namespace

void SetAccessibleName(wxWindow* control, const wxString& name) {
    GtkWidget* widget = FocusWidget(control);
    SetName(widget, name);
    // What takes the typing in a combo box is a text box of its own.
    SetName(ComboEntry(widget), name);
    // A list's rows are a window of their own, and it is they that take
    // the focus.
    if (auto* list = dynamic_cast<wxListCtrl*>(control))
        if (list->GetTargetWindow() && list->GetTargetWindow() != control)
            SetName(FocusWidget(list->GetTargetWindow()), name);
    // So are a folder chooser's folders.
    if (auto* folders = dynamic_cast<wxGenericDirCtrl*>(control))
        if (folders->GetTreeCtrl()) SetName(FocusWidget(folders->GetTreeCtrl()), name);
}

void SetLabelFor(wxWindow* label, wxWindow* control) {
    GtkWidget* text = label ? label->GetHandle() : nullptr;
    if (!text || !GTK_IS_LABEL(text)) return;
    GtkWidget* target = FocusWidget(control);
    GtkWidget* before = gtk_label_get_mnemonic_widget(GTK_LABEL(text));
    if (before == target) return;
    if (before) ForgetLabelRelation(text, before);
    // GTK reads a control's label from the texts whose mnemonic moves to it.
    gtk_label_set_mnemonic_widget(GTK_LABEL(text), target);
    if (GtkWidget* entry = ComboEntry(target))
        atk_object_add_relationship(gtk_widget_get_accessible(entry), ATK_RELATION_LABELLED_BY,
                                    gtk_widget_get_accessible(text));
}

std::string AccessibleName(wxWindow* control) {
    GtkWidget* widget = FocusWidget(control);
    AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr;
    const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
    return name ? name : "";
}

namespace {

class LayoutLabel : public wxStaticText {
public:
    using wxStaticText::wxStaticText;

protected:
    bool GTKWidgetNeedsMnemonic() const override { return false; }
};

}  // namespace

wxStaticText* NewLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                       long style) {
    return new LayoutLabel(parent, id, text, pos, size, style);
}

wxCheckBox* NewTextLeftCheckBox(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                const wxSize& size) {
    // wx would pack a separate label beside a bare check button; a check
    // button laid out right to left puts its own label left of the mark.
    auto* box = new wxCheckBox(parent, id, text, pos, size);
    GtkWidget* button = box->GetHandle();
    gtk_widget_set_direction(button, GTK_TEXT_DIR_RTL);
    // The text itself still reads and aligns left to right.
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button))) {
        gtk_widget_set_direction(label, GTK_TEXT_DIR_LTR);
        gtk_widget_set_halign(label, GTK_ALIGN_START);
        gtk_widget_set_hexpand(label, TRUE);
    }
    return box;
}
