#include "app/ui/gtk_widgets.h"

#include <wx/listctrl.h>

#include <gtk/gtk.h>

namespace {

// The widget that takes the focus and so is read: a multi-line text box
// is a text view inside a scrolled window.
GtkWidget* ReadWidget(wxWindow* control) {
    GtkWidget* widget = control ? control->GetHandle() : nullptr;
    if (widget && GTK_IS_SCROLLED_WINDOW(widget)) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child) return child;
    }
    return widget;
}

}  // namespace

void SetAccessibleName(wxWindow* control, const wxString& name) {
    GtkWidget* widget = ReadWidget(control);
    if (!widget) return;
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        atk_object_set_name(accessible, name.utf8_str().data());
    // A list's rows are a window of their own, and it is they that take
    // the focus.
    if (auto* list = dynamic_cast<wxListCtrl*>(control))
        if (list->GetTargetWindow() && list->GetTargetWindow() != control) {
            GtkWidget* rows = list->GetTargetWindow()->GetHandle();
            if (AtkObject* accessible = rows ? gtk_widget_get_accessible(rows) : nullptr) {
                atk_object_set_name(accessible, name.utf8_str().data());
                atk_object_set_role(accessible, ATK_ROLE_LIST);
            }
        }
}

std::string AccessibleName(wxWindow* control) {
    GtkWidget* widget = ReadWidget(control);
    AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr;
    const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
    return name ? name : "";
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
