// Message boxes at least as wide as their caption: GTK sizes a box to its
// message, and a short message under a long caption ("default.lst" under
// "List File Saved OK", or "Done." under "Tallyleaf") would leave the
// caption cut short. A path longer than a line is broken so that it shows
// whole.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

// The text wrapped to the width of a box's line, as wx wraps it where it
// does, and every word wider than a line broken into lines, after a "/"
// where one falls in the line.
wxString WrapToBoxWidth(const wxString& text, const wxFont& font);

// Shows the box modally; returns wx's answer (wxID_OK, wxID_YES, ...).
int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);
