/*
 * Turns a file's birth or last-write time into local-time text. The path overloads open a
 * temporary RegularFile that lives until the text is made, and a failure on the way gives an empty
 * text.
 */
#include "app/core/list/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "app/core/list/regular_file.h"

namespace {

std::string FormatFileTime(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace

std::string GetCreatedTime(const RegularFile& file) {
    std::int64_t seconds = 0;
    if (!file.BirthTime(seconds)) return "";  // the file system keeps no birth time
    return FormatFileTime(static_cast<std::time_t>(seconds));
}

std::string GetCreatedTime(const std::string& path) { return GetCreatedTime(RegularFile(path)); }

std::string GetModifiedTime(const RegularFile& file) {
    if (!file.IsOpen()) return "";
    return FormatFileTime(file.Status().st_mtime);
}

std::string GetModifiedTime(const std::string& path) { return GetModifiedTime(RegularFile(path)); }
