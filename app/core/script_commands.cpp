// The script commands on all rows or the highlighted ones.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnScriptAll() {}
void CTallyleafCore::OnScriptSelectedMenu() {}
void CTallyleafCore::OnScriptSelected() {}
