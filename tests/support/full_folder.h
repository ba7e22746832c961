#pragma once
// A folder on a small file system of its own (a tmpfs, which the tests may
// mount as they run as root) that Fill makes full: the files written there
// beforehand stay readable, and every further write fails for want of space.
// Where no file system can be mounted, Mounted is false and the test skips.
#include <sys/mount.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

class FullFolder {
public:
    FullFolder() { m_mounted = mount("tmpfs", m_dir.Path().c_str(), "tmpfs", 0, "size=256k") == 0; }
    ~FullFolder() {
        if (m_mounted) umount2(m_dir.Path().c_str(), MNT_DETACH);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Path() const { return m_dir.Path(); }
    std::string operator/(const std::string& name) const { return m_dir / name; }
    std::string Write(const std::string& name, const std::string& bytes) const { return m_dir.Write(name, bytes); }

    // Takes the rest of the space.
    void Fill() const {
        std::ofstream filler(m_dir / ".filler", std::ios::binary);
        const std::vector<char> block(4096, 'f');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }

private:
    TempDir m_dir;
    bool m_mounted = false;
};

#define SKIP_WITHOUT_FULL_FOLDER(folder) \
    if (!(folder).Mounted()) GTEST_SKIP() << "no tmpfs could be mounted for a full file system"
