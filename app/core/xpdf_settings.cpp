/*
 * Creates, drops and looks for the one process-wide settings object that Poppler keeps in its
 * global pointer.
 */
#include "app/core/xpdf_settings.h"

#include <GlobalParams.h>

void CreateXpdfSettings() {
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setErrQuiet(true);  // damaged files are expected; stay silent
}

void DeleteXpdfSettings() { globalParams.reset(); }

bool XpdfSettingsExist() { return globalParams != nullptr; }
