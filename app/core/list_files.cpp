// Loading, appending and saving list files.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnLoadFileList() {}
void CTallyleafCore::OnAppendFileList() {}
void CTallyleafCore::OnSaveFileList() {}
void CTallyleafCore::OnSaveFileListAs() {}
void CTallyleafCore::ReadListFile(const std::string&) {}
