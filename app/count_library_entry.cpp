// libtallyleaf_count.so: the count of one file inside the program's own
// process, loaded only when no worker can count it; it holds Poppler's
// settings of that process.
#include "app/core/count/count_library.h"
#include "app/core/count/xpdf_settings.h"

namespace {

void NoStep(const CountBounds&) {}

}  // namespace

#define TL_EXPORT extern "C" __attribute__((visibility("default")))

TL_EXPORT void TallyleafCountHere(const CountJob* job, CountJobResult* result) { *result = RunCountJob(*job, NoStep); }

TL_EXPORT void TallyleafMakePopplerSettings() {
    if (!XpdfSettingsExist()) CreateXpdfSettings();
}

TL_EXPORT void TallyleafDropPopplerSettings() { DeleteXpdfSettings(); }
