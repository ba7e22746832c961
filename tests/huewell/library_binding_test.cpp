// How the program binds the colour library, with a stand-in library (or
// none) beside each test program: full, lacking an export, or missing.
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/count/colour_analysis.h"
#include "app/core/count/huewell_library.h"

namespace {

#if defined(STUB_FULL)

TEST(HuewellBinding, AnswersMapToColourGrayOrNeither)
{
    struct {
        int page;
        int answer;
        PageColour colour;
    } const cases[] = {{1, 1, PageColour::Colour}, {2, 0, PageColour::Gray}, {3, 2, PageColour::Neither}, {4, -7, PageColour::Neither}};
    for (const auto& c : cases) {
        int answer = AnalysePageColour("any.pdf", c.page);
        EXPECT_EQ(answer, c.answer) << c.page;
        EXPECT_EQ(PageColourOf(answer), c.colour) << c.page;
    }
}

TEST(HuewellBinding, PathArrivesByteForByte)
{
    // The lone byte E9 is not valid UTF-8, and the quotes, dollar sign and semicolon mean
    // something to a shell, so recoding or expanding the path would change it.
    const std::string path = "/tmp/a folder/\xC3\xA6\xE9 \"quoted\" $HOME;.pdf";
    setenv("HUEWELL_STUB_EXPECTED_PATH", path.c_str(), 1);
    EXPECT_EQ(AnalysePageColour(path, 1), 1);
    EXPECT_EQ(AnalysePageColour(path + " ", 1), -100);
    unsetenv("HUEWELL_STUB_EXPECTED_PATH");
}

TEST(HuewellBinding, GrayAnalysisAddMessages)
{
    EXPECT_EQ(AddGrayAnalysisPage("file.pdf", 1), GrayAnalysisMessage::NotAdded);
    EXPECT_EQ(AddGrayAnalysisPage("file.pdf", 2), GrayAnalysisMessage::None);
    EXPECT_EQ(AddGrayAnalysisPage("", 2), GrayAnalysisMessage::NoFileChosen);
    // A page below 1 gives None even without a file, so the page is judged before the empty path.
    EXPECT_EQ(AddGrayAnalysisPage("", 0), GrayAnalysisMessage::None);
    EXPECT_EQ(AddGrayAnalysisPage("", -4), GrayAnalysisMessage::None);
}

#else  // no usable library: STUB_PARTIAL lacks an export, STUB_NONE is missing

TEST(HuewellBinding, UnusableLibraryGivesMinusFive)
{
    CHuewellLibrary library;
    EXPECT_FALSE(library.loaded);
    EXPECT_EQ(AnalysePageColour("any.pdf", 1), -5);
    EXPECT_EQ(PageColourOf(-5), PageColour::Neither);
    EXPECT_EQ(AddPageColoursToGrayList("any.pdf", 2), -5);
    // A missing library shows no message.
    EXPECT_EQ(AddGrayAnalysisPage("any.pdf", 2), GrayAnalysisMessage::None);
}

#if defined(STUB_NONE)
TEST(HuewellBinding, LibraryInTheCurrentFolderIsNeverLoaded)
{
    ASSERT_EQ(chdir(FOLDER_WITH_LIBRARY), 0);
    // Shows that the file really is in the current folder, so the -5 below cannot come from its
    // absence.
    ASSERT_EQ(access("libhuewell.so", R_OK), 0);
    EXPECT_EQ(AnalysePageColour("any.pdf", 1), -5);
}
#endif

#endif

}  // namespace
