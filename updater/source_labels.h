// The names that tell the user where a newer version was found: the hosts
// of the pages the program passes in, settings of the build.
#pragma once

#include "resources/maker_settings.h"

constexpr const char* kMakerSourceLabel = TALLYLEAF_MAKER_HOST;
constexpr const char* kDownloadSiteSourceLabel = "CNET " TALLYLEAF_DOWNLOAD_SITE_HOST;
