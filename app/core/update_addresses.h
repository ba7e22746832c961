// The pages the update check reads and opens: HTTP addresses on port 80
// whose host names, and the download site's page name, are settings of the
// build.
#pragma once

#ifndef TALLYLEAF_MAKER_HOST
#define TALLYLEAF_MAKER_HOST "www.quenmark.example"
#endif
#ifndef TALLYLEAF_DOWNLOAD_SITE_HOST
#define TALLYLEAF_DOWNLOAD_SITE_HOST "download.example.com"
#endif
#ifndef TALLYLEAF_DOWNLOAD_SITE_PAGE
#define TALLYLEAF_DOWNLOAD_SITE_PAGE "tallyleaf-page-counter.html"
#endif

constexpr const char* kUpdateProductPage = "http://" TALLYLEAF_MAKER_HOST "/tallyleaf/index.html";
constexpr const char* kUpdateDownloadPage = "http://" TALLYLEAF_DOWNLOAD_SITE_HOST "/Tallyleaf/" TALLYLEAF_DOWNLOAD_SITE_PAGE;
constexpr const char* kUpdateUpgradePage = "http://" TALLYLEAF_MAKER_HOST "/tallyleaf/upgrade.htm";
