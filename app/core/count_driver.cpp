// The count over every used row of the list.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnCountFilesInList() {}
