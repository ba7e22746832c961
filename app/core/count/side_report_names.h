// Where a count leaves its side reports: one naming for the writer and the
// report commands that open them.
#pragma once

#include <string>

// folder/title + suffix for the file at path.
std::string FileReportPath(const std::string& folder, const std::string& path, const char* suffix);
// folder/title_words_per_page_report.txt for the file at path.
std::string WordsPerPageReportPath(const std::string& folder, const std::string& path);
// folder/title_notext_report.txt for the file at path.
std::string NoTextReportPath(const std::string& folder, const std::string& path);
// folder/notext_report.txt: the run's summary of pages without text.
std::string NoTextSummaryPath(const std::string& folder);
