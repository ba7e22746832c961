#include "app/core/options_dlg.h"

#include "platform/user_interface.h"

// Reading and writing "setup.ini" comes with the settings work; until then
// the defaults stand and nothing is written.
int COptionsDlg::LoadSettings() { return 0; }
int COptionsDlg::SaveSettings() { return 0; }
int COptionsDlg::DoModal(UserInterface&) { return IDCANCEL; }
