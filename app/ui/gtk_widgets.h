// What wx leaves out on GTK, done on the GTK widgets under its controls:
// names that screen readers read, and check boxes whose text is their own
// label.
#pragma once

#include <wx/checkbox.h>
#include <wx/string.h>
#include <wx/window.h>

#include <string>

// Gives the control the name a screen reader reads for it (a text box its
// label's text, the file list "File list").
void SetAccessibleName(wxWindow* control, const wxString& name);
// The name a screen reader reads for the control; empty when it has none.
std::string AccessibleName(wxWindow* control);

// A check box with its text left of the mark: the text stays GTK's own
// label of the check button, so that clicking it toggles the box and
// screen readers read it.
wxCheckBox* NewTextLeftCheckBox(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                const wxSize& size);
