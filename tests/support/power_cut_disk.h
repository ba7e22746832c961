#pragma once
// An ext4 file system of its own, on a loop device, whose power can be cut.
// Cut stops it at once the way a power cut does: what the journal had not
// committed is lost, whatever the page cache holds. Remount brings it back
// as the next boot would (the journal replayed). Needs root, a loop device
// and a kernel that takes the shutdown call; where one is missing, Ready is
// false and the test skips.
#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#ifndef EXT4_IOC_SHUTDOWN
#define EXT4_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif
#ifndef EXT4_GOING_FLAGS_NOLOGFLUSH
#define EXT4_GOING_FLAGS_NOLOGFLUSH 0x2
#endif

class PowerCutDisk {
public:
    PowerCutDisk() : m_image(m_dir / "disk.img"), m_mount(m_dir / "mnt") {
        if (geteuid() != 0) return;
        std::filesystem::create_directory(m_mount);
        if (RunProgram({"truncate", "-s", "64M", m_image}, nullptr, StandardError::Drop) != 0 ||
            RunProgram({"mkfs.ext4", "-q", "-F", m_image}, nullptr, StandardError::Drop) != 0)
            return;
        m_ready = Mount();
    }
    ~PowerCutDisk() {
        if (m_mounted) umount2(m_mount.c_str(), MNT_DETACH);
    }
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Path() const { return m_mount; }
    std::string operator/(const std::string& name) const { return m_mount + "/" + name; }

    // Puts on the disk what the test wrote there so far.
    bool Settle() const {
        const int fd = open(m_mount.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool done = fd >= 0 && syncfs(fd) == 0;
        if (fd >= 0) close(fd);
        return done;
    }

    // The power goes: false when the kernel refuses the call.
    bool Cut() const {
        const int fd = open(m_mount.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        __u32 flags = EXT4_GOING_FLAGS_NOLOGFLUSH;
        const bool done = ioctl(fd, EXT4_IOC_SHUTDOWN, &flags) == 0;
        close(fd);
        return done;
    }

    // The next boot: the file system mounted again from its image.
    bool Remount() {
        if (m_mounted && umount2(m_mount.c_str(), 0) != 0 && umount2(m_mount.c_str(), MNT_DETACH) != 0) return false;
        m_mounted = false;
        return Mount();
    }

private:
    bool Mount() {
        m_mounted = RunProgram({"mount", "-t", "ext4", "-o", "loop", m_image, m_mount}, nullptr,
                               StandardError::Drop) == 0;
        return m_mounted;
    }

    TempDir m_dir;
    std::string m_image;
    std::string m_mount;
    bool m_mounted = false;
    bool m_ready = false;
};

#define SKIP_WITHOUT_POWER_CUT_DISK(disk) \
    if (!(disk).Ready()) GTEST_SKIP() << "no ext4 file system on a loop device could be made (root is needed)"
