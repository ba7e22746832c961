#pragma once
// A file written whole or not at all: the bytes go to a temporary file
// beside the target, which takes the target's name only once it is
// complete. A target that exists and is no regular file (a device such as
// /dev/null) is written directly, as it cannot be replaced.
#include <cstdio>
#include <string>
#include <string_view>

namespace metadex {

class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();  // discards what is not committed
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // 0 on success, else the errno of the step that failed.
    int Open(const std::string& path);
    FILE* File() const { return m_file; }
    // Flushes the bytes to disk and gives them the target's name; 0 on
    // success, else the errno of the step that failed (nothing is left then).
    int Commit();
    // Drops the bytes written so far; the target stays as it was.
    void Discard();

private:
    FILE* m_file = nullptr;
    std::string m_target;
    std::string m_temp;  // empty when the target is written directly
    unsigned m_mode = 0644;
};

// Writes contents as the whole of the file at path (as COutputFile does);
// 0 on success, else the errno of the step that failed.
int WriteWholeFile(const std::string& path, std::string_view contents);

}  // namespace metadex
