// Sorting the rows by a column.
#include "app/core/tallyleaf_core.h"

// The handlers here have empty bodies, so calling one leaves the rows in the order they have;
// OnColumnClick takes a column but leaves it unnamed, as nothing reads it.
void CTallyleafCore::OnSortByUse() {}
void CTallyleafCore::OnSortByFilename() {}
void CTallyleafCore::OnSortByFileSize() {}
void CTallyleafCore::OnSortByStatus() {}
void CTallyleafCore::OnSortByPageCount() {}
void CTallyleafCore::OnSortByWordCount() {}
void CTallyleafCore::OnSortByColorPages() {}
void CTallyleafCore::OnSortByGrayPages() {}
void CTallyleafCore::OnSortByCreated() {}
void CTallyleafCore::OnSortByModified() {}
void CTallyleafCore::OnSortByParity() {}
void CTallyleafCore::OnSortByKeywords() {}
void CTallyleafCore::OnColumnClick(int) {}
