// The fixed texts on the two web pages that a version number follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct VersionMarkers {
    std::vector<std::string> markers;  // searched in this order
};

const VersionMarkers& ProductPageMarkers();
const VersionMarkers& DownloadSiteMarkers();

// Searches one chunk of a page, as a text ending at its first zero byte,
// for the markers in their order: the first marker found counts, wherever
// the others stand, and the number right behind it is the version. Empty
// when no marker is in the chunk.
std::optional<double> FindMarkedVersion(const char* chunk, const VersionMarkers& markers);
