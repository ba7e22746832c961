/*
 * Holds the marker texts of the two pages and reads the number behind the first one that matches.
 */
#include "updater/version_markers.h"

#include <cstring>

#include "updater/version_text.h"

const VersionMarkers& ProductPageMarkers()
{
    static const VersionMarkers markers{{"<META NAME=\"Version\" CONTENT=\"", "Download v", "\">v"}};
    return markers;
}

const VersionMarkers& DownloadSiteMarkers()
{
    static const VersionMarkers markers{{"productVersion\" value=\"", "Version:</b> "}};
    return markers;
}

std::optional<double> FindMarkedVersion(const char* chunk, const VersionMarkers& markers)
{
    for (const std::string& marker : markers.markers) {
        // "Download v4.01" skips ten characters and gives 4.01. A marker without digits behind it
        // gives 0.0, and later markers are not tried.
        if (const char* at = std::strstr(chunk, marker.c_str()))
            return ParseDecimal(at + marker.size());
    }
    return std::nullopt;
}
