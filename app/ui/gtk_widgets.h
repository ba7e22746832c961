// What wx leaves out on GTK, done on the GTK widgets under its controls:
// names and labels that screen readers read, and check boxes whose text is
// their own label.
#pragma once

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/window.h>

#include <string>

typedef struct _GtkWidget GtkWidget;

// The widget of a control that takes the focus: a multi-line text box is a
// text view inside a scrolled window, a list's rows a widget of their own.
GtkWidget* FocusWidget(wxWindow* control);

// Gives the control the name a screen reader reads for it (a text box its
// label's text, the file list "File list").
void SetAccessibleName(wxWindow* control, const wxString& name);
// Makes `label` the text that screen readers read as the label of
// `control` (and that its mnemonic moves to); null: it labels nothing.
void SetLabelFor(wxWindow* label, wxWindow* control);
// The name a screen reader reads for the control; empty when it has none.
std::string AccessibleName(wxWindow* control);

// A text that labels only the control SetLabelFor names: wx would tie it
// to whichever control follows it in the tab order.
wxStaticText* NewLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                       long style);

// A check box with its text left of the mark: the text stays GTK's own
// label of the check button, so that clicking it toggles the box and
// screen readers read it.
wxCheckBox* NewTextLeftCheckBox(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                const wxSize& size);
