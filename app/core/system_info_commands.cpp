// The website and e-mail report commands.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnWebsite() {}
void CTallyleafCore::OnEmailReport() {}
