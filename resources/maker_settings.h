// The maker's addresses: settings of the build (CMake cache variables
// TALLYLEAF_HOME_PAGE, TALLYLEAF_SUPPORT_EMAIL, TALLYLEAF_MAKER_LINE).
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
