/*
 * Joins folder, title and suffix into report paths as plain text, without touching the disk.
 */
#include "app/core/count/side_report_names.h"

#include "app/core/list/path_names.h"

// Only the title of path enters the name, so files with equal titles share one report path.
std::string FileReportPath(const std::string& folder, const std::string& path, const char* suffix) {
    return folder + "/" + GetFileTitle(path) + suffix;
}

std::string WordsPerPageReportPath(const std::string& folder, const std::string& path) {
    return FileReportPath(folder, path, "_words_per_page_report.txt");
}

std::string NoTextReportPath(const std::string& folder, const std::string& path) {
    return FileReportPath(folder, path, "_notext_report.txt");
}

std::string NoTextSummaryPath(const std::string& folder) { return folder + "/notext_report.txt"; }
