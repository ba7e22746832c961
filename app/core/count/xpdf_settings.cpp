#include "app/core/count/xpdf_settings.h"

#include <GlobalParams.h>

void CreateXpdfSettings() {
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setErrQuiet(true);  // damaged files are expected; stay silent
    globalParams->setTextEncoding("UTF-8");  // the word count reads UTF-8
}

void DeleteXpdfSettings() { globalParams.reset(); }

bool XpdfSettingsExist() { return globalParams != nullptr; }
