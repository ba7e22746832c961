// Commands on the rows of the list: select, delete, reset, move, use flags.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnSelectAll() {}
void CTallyleafCore::OnClearAll() {}
void CTallyleafCore::OnResetAllCounts() {}
void CTallyleafCore::OnRecountHighlighted() {}
void CTallyleafCore::OnResetCount() {}
void CTallyleafCore::OnDeleteHighlighted() {}
void CTallyleafCore::OnDeleteKey() {}
void CTallyleafCore::OnOpenHighlighted() {}
void CTallyleafCore::OnSetAllUseYes() {}
void CTallyleafCore::OnSetAllUseNo() {}
void CTallyleafCore::OnSetHighlightedUseYes() {}
void CTallyleafCore::OnSetHighlightedUseNo() {}
void CTallyleafCore::OnMoveUp() {}
void CTallyleafCore::OnMoveDown() {}
void CTallyleafCore::OnMoveUpKey() {}
void CTallyleafCore::OnMoveDownKey() {}
// Only the setting changes here, kept as 1 or 0; ticking the box neither scans a folder nor alters
// the rows.
void CTallyleafCore::OnSubFoldersCheck(bool checked) { m_bScanSubFolders = checked ? 1 : 0; }
// The argument is a command id rather than a row, and it goes through ExecuteCommand so that the
// choice is carried out there and not in this handler.
void CTallyleafCore::OnListRClick(int command) { ExecuteCommand(command); }
void CTallyleafCore::OnListDblClk(int) {}
