#pragma once
// A fresh folder that is the current folder while the object lives, for
// code that reads and writes files by bare name.
#include <filesystem>

#include "tests/support/temp_dir.h"

class TempWorkFolder : public TempDir {
public:
    TempWorkFolder() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(Path()); }
    ~TempWorkFolder() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        // Read-only folders left by a test must not stop the clean-up.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Path(), ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }

private:
    std::filesystem::path m_previous;
};
