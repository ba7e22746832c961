/*
 * Saves the variable's earlier state, points it at a file not yet created, and restores that state
 * at the end; the environment is process-wide, so overlapping objects must end in reverse order.
 */
#pragma once
// A registry of its own for one test: a fresh folder whose registry.reg is
// what TALLYLEAF_REGISTRY names while the object lives.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

class TempRegistry {
public:
    TempRegistry() : path_(folder_ / "registry.reg")
    {
        const char* old = std::getenv("TALLYLEAF_REGISTRY");
        hadOld_ = old != nullptr;
        // Copied before setenv, which may invalidate the pointer from getenv.
        if (old)
            old_ = old;
        setenv("TALLYLEAF_REGISTRY", path_.c_str(), 1);
    }
    ~TempRegistry()
    {
        if (hadOld_)
            setenv("TALLYLEAF_REGISTRY", old_.c_str(), 1);
        else
            unsetenv("TALLYLEAF_REGISTRY");
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& folder() const { return folder_.Path(); }
    const std::string& path() const { return path_; }

    std::string Text() const { return TempDir::ReadFile(path_); }
    void Write(const std::string& text) const { TempDir::WriteFile(path_, text); }
    void MakeReadOnly() const
    {
        // Throws if the file does not exist yet; a later Write unlinks the read-only file and
        // creates a new one.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    }

private:
    // Must stay declared before path_, which is built from it.
    TempDir folder_;
    std::string path_;
    std::string old_;
    // Tells an unset variable from one set to "".
    bool hadOld_ = false;
};
