// Sorting and selecting rows by the remainder of their page count.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnSelectByRemainder() {}
void CTallyleafCore::OnSortByRemainder() {}
