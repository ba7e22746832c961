// The Updater's dialog templates, built for this desktop's font.
#include <gtest/gtest.h>

#include "tests/ui/template_fit_check.h"
#include "updater/updater_resources.h"

TEST(UpdaterLayout, EveryTemplateFitsItsTexts) {
    for (const res::DialogTemplate& tpl : UpdaterResources().dialogs) ExpectTemplateFits(tpl);
}
