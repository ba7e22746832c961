// Adding a page's colours to the gray exceptions beside the registry file.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/core/count/colour_analysis.h"
#include "support/full_folder.h"
#include "support/temp_dir.h"
#include "support/temp_registry.h"
#include "test_pdf.h"

namespace {

// Adds the colours of PDF pages to the list of exceptions and checks that pages with only those
// colours count as gray afterwards. The list lies in the folder of the registry file, so each test
// gets an empty one from its TempRegistry, and two tests point TALLYLEAF_REGISTRY elsewhere to
// make writing fail. AddPageColoursToGrayList returns 1 when something was added and 0 otherwise;
// AddGrayAnalysisPage turns that into the message for the user. The steps of the first test build
// on each other and must keep their order.
TEST(GrayList, AddedColoursCountAsGrayFromThenOn)
{
    TempRegistry registry;
    std::string pdf = registry.folder() + "/pages.pdf";
    TempDir::WriteFile(pdf, MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}, {"0 0 1 rg 20 20 100 100 re f"},
                                         {"1 0 0 rg 0 0 50 50 re f 0 0 1 rg 60 60 50 50 re f"}, {"0 g 20 20 100 100 re f"}}));
    std::string list = registry.folder() + "/PDFPageColorGray.csv";

    EXPECT_EQ(AnalysePageColour(pdf, 1), 1);
    EXPECT_EQ(AddPageColoursToGrayList(pdf, 1), 1);
    EXPECT_EQ(TempDir::ReadFile(list), "Red,Green,Blue\r\n255,0,0\r\n");
    EXPECT_EQ(AnalysePageColour(pdf, 1), 0);
    EXPECT_EQ(AnalysePageColour(pdf, 2), 1);
    // This page has red and blue. Red is now excepted but blue is not, and one remaining colour is
    // enough for the answer 1.
    EXPECT_EQ(AnalysePageColour(pdf, 3), 1);

    // Nothing new on the page, or nothing coloured at all: not added.
    EXPECT_EQ(AddPageColoursToGrayList(pdf, 1), 0);
    EXPECT_EQ(AddPageColoursToGrayList(pdf, 4), 0);
    EXPECT_EQ(AddGrayAnalysisPage(pdf, 4), GrayAnalysisMessage::NotAdded);
    // The file has four pages. A page that does not exist gives the same message as one without
    // new colours.
    EXPECT_EQ(AddGrayAnalysisPage(pdf, 99), GrayAnalysisMessage::NotAdded);

    EXPECT_EQ(AddGrayAnalysisPage(pdf, 3), GrayAnalysisMessage::None);
    // Only blue was new, and red is not written twice. The rows are in ascending order, so blue
    // comes first although it was added later.
    EXPECT_EQ(TempDir::ReadFile(list), "Red,Green,Blue\r\n0,0,255\r\n255,0,0\r\n");
    // Page 2 was never added itself; it turns gray because its blue came in with page 3.
    EXPECT_EQ(AnalysePageColour(pdf, 2), 0);
    // After several additions, no entry with ".XXX" in its name may be left beside the list.
    for (const auto& entry : std::filesystem::directory_iterator(registry.folder()))
        EXPECT_EQ(entry.path().filename().string().find(".XXX"), std::string::npos) << entry.path();
}

TEST(GrayList, UnwritableFolderAddsNothing)
{
    TempRegistry registry;
    std::string pdf = registry.folder() + "/red.pdf";
    TempDir::WriteFile(pdf, MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}}));
    // The registry's folder is a plain file here, so nothing can be written.
    std::string blocker = registry.folder() + "/blocker";
    TempDir::WriteFile(blocker, "");
    setenv("TALLYLEAF_REGISTRY", (blocker + "/registry.reg").c_str(), 1);
    EXPECT_EQ(AddPageColoursToGrayList(pdf, 1), 0);
    // A failed addition must have no effect in memory either: the page is still coloured.
    EXPECT_EQ(AnalysePageColour(pdf, 1), 1);
}

TEST(GrayList, FullFileSystemKeepsTheOldList)
{
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    TempRegistry registry;
    std::string pdf = registry.folder() + "/red.pdf";
    TempDir::WriteFile(pdf, MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}}));
    setenv("TALLYLEAF_REGISTRY", (full / "registry.reg").c_str(), 1);
    const std::string old = "Red,Green,Blue\r\n0,0,255\r\n";
    // The old list has to be written before the folder is filled, because afterwards there is no
    // room for it.
    full.Write("PDFPageColorGray.csv", old);
    full.Fill();
    EXPECT_EQ(AddGrayAnalysisPage(pdf, 1), GrayAnalysisMessage::NotAdded);
    // The old content must survive byte for byte, so the list may not be emptied before the new
    // one is completely written.
    EXPECT_EQ(TempDir::ReadFile(full / "PDFPageColorGray.csv"), old);
}

TEST(GrayList, ListFileMayHoldJunkLines)
{
    TempRegistry registry;
    std::string pdf = registry.folder() + "/red.pdf";
    TempDir::WriteFile(pdf, MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}}));
    // Holds a value above 255, letters, a row with two numbers and a row with a comma too many.
    // The good last row has no line end, and the lines end in a bare newline instead of the \r\n
    // the program writes. None of this may keep the page's red from being excepted.
    TempDir::WriteFile(registry.folder() + "/PDFPageColorGray.csv", "Red,Green,Blue\n999,0,0\nx,y,z\n255,0\n255,0,0,\n255,0,0");
    EXPECT_EQ(AnalysePageColour(pdf, 1), 0);
}

}  // namespace
