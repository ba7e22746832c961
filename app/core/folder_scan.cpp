// Folder scans, dropped files and the removal of non-PDF rows.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnScanDirectories() {}
void CTallyleafCore::OnRemoveNonPdf() {}
void CTallyleafCore::OnDropFiles(const std::vector<std::string>&) {}
