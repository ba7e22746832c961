// The update check command.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnCheckForUpdates() {}
