#pragma once
// A fresh folder that is the current folder while the object lives, for
// code that reads and writes files by bare name.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempWorkFolder {
public:
    TempWorkFolder() {
        char pattern[] = "/tmp/tl-work-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    ~TempWorkFolder() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    TempWorkFolder(const TempWorkFolder&) = delete;
    TempWorkFolder& operator=(const TempWorkFolder&) = delete;

    const std::string& Path() const { return m_folder; }
    std::string operator/(const std::string& name) const { return m_folder + "/" + name; }

    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_folder;
    std::filesystem::path m_previous;
};
