#pragma once
// A PATH whose xdg-open is a script of the test's, or that has none at
// all, so that the program's real opener starts it as it would start the
// desktop's own. The script finds the usual programs on a PATH of its own.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

class FakeOpenerPath {
public:
    // `script`: the shell lines of xdg-open; empty for no xdg-open at all.
    explicit FakeOpenerPath(const std::string& script) {
        if (!script.empty()) {
            const std::string opener = m_folder.Write("xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\n" + script);
            ::chmod(opener.c_str(), 0755);
        }
        const char* path = std::getenv("PATH");
        m_previous = path ? path : "";
        ::setenv("PATH", m_folder.Path().c_str(), 1);
    }
    ~FakeOpenerPath() { ::setenv("PATH", m_previous.c_str(), 1); }
    FakeOpenerPath(const FakeOpenerPath&) = delete;
    FakeOpenerPath& operator=(const FakeOpenerPath&) = delete;

    // The folder the script may leave its marks in.
    const TempDir& Folder() const { return m_folder; }

private:
    TempDir m_folder;
    std::string m_previous;
};
