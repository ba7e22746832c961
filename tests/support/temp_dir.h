#pragma once
// A fresh folder for one test, removed with everything in it afterwards,
// and whole files written into it and read back.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tallyleaf-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder from " + pattern);
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // A file's path in the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes bytes into a file of the folder and gives its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = *this / name;
        WriteFile(path, bytes);
        return path;
    }

    // A new file, not a truncated one (truncating is slow on some file
    // systems); a write that fails throws, so no test runs on a half file.
    static void WriteFile(const std::string& path, const std::string& bytes) {
        ::unlink(path.c_str());
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // The whole file; "" when there is none.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_path;
};
