// Message boxes at least as wide as their caption: GTK sizes a box to its
// message, and a short message under a long caption ("default.lst" under
// "List File Saved OK") would leave the caption cut short.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

// Shows the box modally; returns wx's answer (wxID_OK, wxID_YES, ...).
int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);
