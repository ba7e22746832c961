// The filters of the program's file dialogs ("*.pdf|*.pdf|All Files *.*|*.*")
// as GTK's file dialog takes them: its patterns tell capitals from small
// letters, and names on disk come in either ("REPORT.PDF").
#pragma once

#include <string>

// Each pattern also matches its letters in either case ("*.pdf" gives
// "*.pdf;*.[pP][dD][fF]", the plain pattern first as it names the extension
// a new file gets); "*.*" becomes "*", so that names without a dot are
// offered too. The captions stay as they are.
std::string FileDialogWildcard(const std::string& filter);
