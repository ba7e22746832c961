// The metadata object held for the run, and the keywords column.
#include "app/core/tallyleaf_core.h"

bool CTallyleafCore::MakeMetadexObject() { return true; }
void CTallyleafCore::ReleaseMetadexObject() {}
std::string CTallyleafCore::GetKeywords(const std::string&) { return ""; }
