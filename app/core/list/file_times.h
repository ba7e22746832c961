// File times as the list shows them: "YYYY-MM-DD hh:mm:ss" in local time,
// so that the texts sort in time order.
#pragma once

#include <string>

class RegularFile;

// Creation (birth) time; "" when the file or its file system has none.
std::string GetCreatedTime(const RegularFile& file);
std::string GetCreatedTime(const std::string& path);
// Last-write time; "" when it cannot be had.
std::string GetModifiedTime(const RegularFile& file);
std::string GetModifiedTime(const std::string& path);
