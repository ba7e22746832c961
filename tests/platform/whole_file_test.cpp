// Replacing a file whole, flushed or not: the new contents in the old
// file's place, its permissions kept, a link followed, nothing left over.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

TEST(WholeFile, ReplacesThroughALinkKeepingPermissions) {
    for (platform::FileSync sync : {platform::FileSync::Flush, platform::FileSync::RenameOnly}) {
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
