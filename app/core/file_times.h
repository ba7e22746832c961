// File times as the list shows them: "YYYY-MM-DD hh:mm:ss" in local time,
// so that the texts sort in time order.
#pragma once

#include <ctime>
#include <string>

std::string FormatFileTime(std::time_t t);  // "" when it has no local time
// Creation (birth) time; "" when the file or its file system has none.
std::string GetCreatedTime(const std::string& path);
// Last-write time; "" when it cannot be had.
std::string GetModifiedTime(const std::string& path);
