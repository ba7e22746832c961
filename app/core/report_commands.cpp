// The report commands and the commands that open side reports.
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnCsvReport() {}
void CTallyleafCore::OnTextReport() {}
void CTallyleafCore::OnOpenNoTextSummary() {}
void CTallyleafCore::OnShowWordsPerPageReport() {}
void CTallyleafCore::OnShowNoTextReport() {}
