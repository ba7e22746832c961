// A report written whole or not at all: the bytes go to a temporary file
// beside the target, which replaces the target only when every byte is on
// disk. A target that exists and is not a regular file (a pipe, a terminal)
// is written directly.
#pragma once

#include <string>

class CReportFile {
public:
    CReportFile() = default;
    ~CReportFile();  // an uncommitted temporary file is removed
    CReportFile(const CReportFile&) = delete;
    CReportFile& operator=(const CReportFile&) = delete;

    // False when the file cannot be created.
    bool Open(const std::string& path);
    // Writes the bytes and puts the file in place; false when any step
    // failed (the old file, if any, is then untouched).
    bool Commit(const std::string& bytes);

private:
    int m_fd = -1;
    std::string m_target;
    std::string m_tempPath;  // empty when writing directly
};
