// The names that tell the user where a newer version was found: settings of
// the build, like the page addresses the program passes in.
#pragma once

#ifndef TALLYLEAF_MAKER_HOST
#define TALLYLEAF_MAKER_HOST "www.quenmark.example"
#endif
#ifndef TALLYLEAF_DOWNLOAD_SITE_DOMAIN
#define TALLYLEAF_DOWNLOAD_SITE_DOMAIN "download.example.com"
#endif

constexpr const char* kMakerSourceLabel = TALLYLEAF_MAKER_HOST;
constexpr const char* kDownloadSiteSourceLabel = "CNET " TALLYLEAF_DOWNLOAD_SITE_DOMAIN;
