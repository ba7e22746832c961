// Files written whole or not at all: flushed or not, through a link, on a
// file system that is full.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/environment_file.h"
#include "platform/registry.h"
#include "tests/support/full_folder.h"
#include "tests/support/temp_registry.h"

using namespace win32;

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WholeFile, FullFileSystemKeepsTheOldFileAndLeavesNoTemporary)
{
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    const std::string path = full.Write("old.txt", "old contents");
    full.Fill();
    const auto before = Names(full.Path());
    const std::string big(100000, 'x');

    EXPECT_EQ(platform::ReplaceFileContents(path, big), ENOSPC);
    EXPECT_EQ(platform::ReplaceFileContents(full / "new.txt", big, platform::Durability::Unsynced), ENOSPC);

    // Written in pieces, as during a count: the failure shows at the commit.
    platform::WholeFileWriter writer;
    ASSERT_EQ(writer.Open(path), 0);
    for (int i = 0; i < 50; ++i) std::fprintf(writer.Stream(), "%d,%s\r\n", i, big.c_str());
    EXPECT_TRUE(writer.Failed());
    EXPECT_NE(writer.Commit(), 0);

    EXPECT_EQ(TempDir::ReadFile(path), "old contents");
    EXPECT_EQ(Names(full.Path()), before);
}

TEST(WholeFile, UncommittedWriterDiscardsAndCommittedOneReplaces)
{
    TempDir dir;
    const std::string path = dir.Write("f.txt", "old");
    chmod(path.c_str(), 0600);
    {
        platform::WholeFileWriter writer;
        ASSERT_EQ(writer.Open(path), 0);
        writer.Write("half");
    }
    EXPECT_EQ(TempDir::ReadFile(path), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"f.txt"});

    platform::WholeFileWriter writer;
    ASSERT_EQ(writer.Open(path), 0);
    writer.Write("new");
    EXPECT_EQ(TempDir::ReadFile(path), "old");  // nothing shows before the commit
    EXPECT_EQ(writer.Size(), 3);
    ASSERT_EQ(writer.Commit(), 0);
    EXPECT_EQ(TempDir::ReadFile(path), "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(platform::ReplaceFileContents(dir.Path(), "x"), EISDIR);
}

TEST(WholeFile, DeviceIsWrittenDirectlyNeverReplaced)
{
    // /dev/full takes the bytes and fails for want of space; the device
    // itself must stay (a root process could otherwise rename over it).
    EXPECT_EQ(platform::ReplaceFileContents("/dev/full", "bytes"), ENOSPC);
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(platform::ReplaceFileContents("/dev/null", "bytes"), 0);
}

TEST(WholeFile, RegistryAndEnvironmentFileOnAFullFileSystem)
{
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    TempRegistry registry;
    setenv("TALLYLEAF_REGISTRY", (full / "registry.reg").c_str(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kUserEnvironmentKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "TLFPAGECOUNT", REG_SZ, "3", 2), ERROR_SUCCESS);
    ASSERT_TRUE(BroadcastEnvironmentChange());
    const std::string environmentBefore = TempDir::ReadFile(EnvironmentFilePath());
    ASSERT_NE(environmentBefore.find("TLFPAGECOUNT='3'"), std::string::npos);
    ASSERT_EQ(RegSetValueEx(key, "TLFPAGECOUNT", REG_SZ, "12", 3), ERROR_SUCCESS);
    const std::string registryBefore = TempDir::ReadFile(full / "registry.reg");
    full.Fill();

    // The new value cannot be published: the file keeps the old one whole.
    EXPECT_FALSE(BroadcastEnvironmentChange());
    EXPECT_EQ(TempDir::ReadFile(EnvironmentFilePath()), environmentBefore);
    const std::string big(300000, '7');
    EXPECT_EQ(RegSetValueEx(key, "TLFPAGECOUNT", REG_SZ, big.c_str(), static_cast<DWORD>(big.size() + 1)),
              ERROR_DISK_FULL);
    RegCloseKey(key);
    EXPECT_EQ(TempDir::ReadFile(full / "registry.reg"), registryBefore);
}

TEST(WholeFile, ReplacesThroughALinkKeepingPermissions) {
    for (platform::Durability sync : {platform::Durability::Synced, platform::Durability::Unsynced}) {
        TempDir dir;
        const std::string target = dir.Write("target.txt", "old contents");
        chmod(target.c_str(), 0600);
        const std::string link = dir / "link.txt";
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

        ASSERT_EQ(platform::ReplaceFileContents(link, "new", sync), 0);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(TempDir::ReadFile(target), "new");
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);

        // A file that is not there yet is made.
        ASSERT_EQ(platform::ReplaceFileContents(dir / "fresh.txt", "made", sync), 0);
        EXPECT_EQ(TempDir::ReadFile(dir / "fresh.txt"), "made");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);  // no temporary left
        EXPECT_NE(platform::ReplaceFileContents(dir / "none/x.txt", "x", sync), 0);  // no such folder
    }
}

}  // namespace
