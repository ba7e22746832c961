// The maker's addresses: settings of the build (CMake cache variables
// TALLYLEAF_HOME_PAGE, TALLYLEAF_SUPPORT_EMAIL, TALLYLEAF_MAKER_LINE; the
// update check's hosts and page name as compile definitions).
#pragma once

#ifndef TALLYLEAF_HOME_PAGE
#define TALLYLEAF_HOME_PAGE "https://quenmark.example/tallyleaf/"
#endif
#ifndef TALLYLEAF_SUPPORT_EMAIL
#define TALLYLEAF_SUPPORT_EMAIL "support@quenmark.example"
#endif
#ifndef TALLYLEAF_MAKER_LINE
#define TALLYLEAF_MAKER_LINE "Copyright (C) Quenmark Software"
#endif

constexpr const char* kHomePageAddress = TALLYLEAF_HOME_PAGE;
constexpr const char* kSupportEmailAddress = TALLYLEAF_SUPPORT_EMAIL;
constexpr const char* kMakerLine = TALLYLEAF_MAKER_LINE;
constexpr const char* kProductName = "Tallyleaf";
constexpr const char* kProductVersion = "4.01";

// The update check's pages: HTTP addresses on port 80 on the maker's web
// server and on the outside download site.
#ifndef TALLYLEAF_MAKER_HOST
#define TALLYLEAF_MAKER_HOST "quenmark.example"
#endif
#ifndef TALLYLEAF_DOWNLOAD_SITE_HOST
#define TALLYLEAF_DOWNLOAD_SITE_HOST "download.example.com"
#endif
#ifndef TALLYLEAF_DOWNLOAD_SITE_PAGE
#define TALLYLEAF_DOWNLOAD_SITE_PAGE "tallyleaf-page-counter.html"
#endif

constexpr const char* kUpdateProductPage = "http://" TALLYLEAF_MAKER_HOST "/tallyleaf/index.html";
constexpr const char* kUpdateDownloadPage =
    "http://" TALLYLEAF_DOWNLOAD_SITE_HOST "/Tallyleaf/" TALLYLEAF_DOWNLOAD_SITE_PAGE;
constexpr const char* kUpdateUpgradePage = "http://" TALLYLEAF_MAKER_HOST "/tallyleaf/upgrade.htm";
