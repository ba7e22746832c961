// The real colour library, loaded the way the program loads it, judging
// pages made for the purpose.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <poppler/GlobalParams.h>

#include "app/core/count/colour_analysis.h"
#include "support/temp_dir.h"
#include "test_pdf.h"

namespace {

// Asks AnalysePageColour about small PDFs whose right answer is known: 1 for colour, 0 for gray
// and a negative number when the page cannot be read. The suite writes one file with a page for
// each entry of Cases, and the first test pairs them again by position, so Cases has to give the
// same order at every call. The other tests add files of their own to the same folder. The last
// one replaces poppler's globalParams, which the whole process shares.
TestImage SolidImage(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    TestImage im;
    im.width = w;
    im.height = h;
    im.samples = RgbSamples(w, h, [&](int, int, unsigned char* px) {
        px[0] = r;
        px[1] = g;
        px[2] = b;
    });
    return im;
}

// A gray photograph as a colour JPEG leaves it: every channel a little off,
// and here and there a pixel visibly tinted.
TestImage NoisyGrayPicture()
{
    TestImage im;
    im.width = im.height = 100;
    // A fixed seed gives the same picture in every run, so the verdict cannot change by chance.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned 32-bit arithmetic simply wraps around here. The result is taken from the upper
        // bits and lies between 0 and 32767.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7FFF);
    };
    im.samples = RgbSamples(100, 100, [&](int x, int y, unsigned char* px) {
        // Runs from 40 to 238 across the picture. The noise added below is -8 to 8, so a channel
        // stays between 32 and 246 and never leaves the range of a byte.
        int base = 40 + (x + y);
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<unsigned char>(base + next() % 17 - 8);
        // True only for y = 7 with x = 0, 20, 40, 60 or 80, which makes 5 tinted pixels out of
        // 10,000. Their base is at most 127, so adding 60 still fits.
        if ((x * 100 + y) % 2000 == 7)
            px[0] = static_cast<unsigned char>(base + 60);
    });
    return im;
}

struct VerdictCase {
    const char* name;
    TestPage page;
    int expected;
};

std::vector<VerdictCase> Cases()
{
    // Leaves three dictionaries open: the shading resources, Sh0 and its function. Each gradient
    // case adds its two end colours and closes all three, hence its ">> >> >>".
    const std::string axial = "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function << /FunctionType 2 /Domain [0 1] ";
    TestImage grayImage;
    grayImage.width = grayImage.height = 16;
    grayImage.colourSpace = "/DeviceGray";
    // 16 by 16 pixels with one byte each, so every gray level from 0 to 255 occurs exactly once.
    for (int i = 0; i < 256; ++i)
        grayImage.samples += char(i);
    TestImage keyedRed = SolidImage(8, 8, 255, 0, 0);
    // The mask gives a lowest and a highest value for each channel, and pixels inside all three
    // ranges are not painted. With 255, 0, 0 every pixel of this image falls inside, so nothing of
    // the red is seen.
    keyedRed.extra = "/Mask [200 255 0 10 0 10]";
    TestImage colourImage = SolidImage(16, 16, 30, 90, 220);
    // What counts is the visible result, not the colours named in the page: red that is clipped,
    // covered, off the page or drawn as invisible text gives 0. Weak tints do too. Red at 0.05
    // opacity on white comes to about 255, 242, 242 and is still expected to be gray.
    return {
        {"black text", {"BT /F1 24 Tf 20 100 Td (Black text) Tj ET"}, 0},
        {"red rectangle", {"1 0 0 rg 20 20 100 100 re f"}, 1},
        {"red text", {"BT 0.8 0 0 rg /F1 24 Tf 20 100 Td (Red) Tj ET"}, 1},
        {"blue stroke", {"0 0 1 RG 2 w 10 10 m 190 190 l S"}, 1},
        {"gray image", {"q 100 0 0 100 50 50 cm /Im0 Do Q", {grayImage}}, 0},
        {"colour image", {"q 100 0 0 100 50 50 cm /Im0 Do Q", {colourImage}}, 1},
        {"noisy gray picture", {"q 150 0 0 150 25 25 cm /Im0 Do Q", {NoisyGrayPicture()}}, 0},
        {"tinted paper", {"0.96 0.94 0.88 rg 0 0 200 200 re f BT 0 g /F1 12 Tf 20 100 Td (Text) Tj ET"}, 0},
        {"red clipped away", {"0 0 10 10 re W n 1 0 0 rg 50 50 100 100 re f"}, 0},
        {"red off the page", {"1 0 0 rg 300 300 50 50 re f"}, 0},
        {"red image off the page", {"q 50 0 0 50 -80 -80 cm /Im0 Do Q", {SolidImage(4, 4, 255, 0, 0)}}, 0},
        {"red under white", {"1 0 0 rg 20 20 50 50 re f 1 g 0 0 200 200 re f BT 1 g /F1 24 Tf 20 100 Td (White) Tj ET"}, 0},
        {"red over white", {"1 g 0 0 200 200 re f 1 0 0 rg 20 20 50 50 re f"}, 1},
        {"invisible red text", {"BT 3 Tr 1 0 0 rg /F1 24 Tf 20 100 Td (Hidden) Tj ET"}, 0},
        {"colour-keyed red image", {"q 100 0 0 100 50 50 cm /Im0 Do Q", {keyedRed}}, 0},
        {"faint red", {"/GS0 gs 1 0 0 rg 0 0 200 200 re f", {}, "[0 0 200 200]", "", "/ExtGState << /GS0 << /ca 0.05 >> >>"}, 0},
        {"colour gradient", {"/Sh0 sh", {}, "[0 0 200 200]", "", axial + "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"}, 1},
        {"gray gradient", {"/Sh0 sh", {}, "[0 0 200 200]", "", axial + "/C0 [0 0 0] /C1 [1 1 1] /N 1 >> >> >>"}, 0},
    };
}

class ColourVerdict : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<TempDir>();
        std::vector<TestPage> pages;
        for (const VerdictCase& c : Cases())
            pages.push_back(c.page);
        path_ = folder_->Write("cases.pdf", MakeTestPdf(pages));
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // Static because the set-up for the whole suite is static too; all tests of the suite share
    // this folder and the file in it.
    static std::unique_ptr<TempDir> folder_;
    static std::string path_;
};

std::unique_ptr<TempDir> ColourVerdict::folder_;
std::string ColourVerdict::path_;

TEST_F(ColourVerdict, EachPageAsPrinted)
{
    std::vector<VerdictCase> cases = Cases();
    // Pages are numbered from 1, so the case at index 0 is page 1.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(AnalysePageColour(path_, int(i) + 1), cases[i].expected) << cases[i].name;
}

TEST_F(ColourVerdict, UnreadablePagesAndFilesAreNeither)
{
    int pages = int(Cases().size());
    EXPECT_LT(AnalysePageColour(path_, 0), 0);
    // The first number past the last page. With 0 and -3 this covers both ends of the valid range.
    EXPECT_LT(AnalysePageColour(path_, pages + 1), 0);
    EXPECT_LT(AnalysePageColour(path_, -3), 0);
    EXPECT_LT(AnalysePageColour(*folder_ / "missing.pdf", 1), 0);
    EXPECT_LT(AnalysePageColour(folder_->Path(), 1), 0);
    EXPECT_LT(AnalysePageColour(folder_->Write("not.pdf", "this is no PDF at all"), 1), 0);
    // Only the first 60 bytes are kept, so the file starts like a PDF but lacks the trailer that
    // belongs at its end.
    EXPECT_LT(AnalysePageColour(folder_->Write("cut.pdf", MakeTestPdf({{"1 0 0 rg 0 0 9 9 re f"}}).substr(0, 60)), 1), 0);
    // A negative answer must become Neither and not be taken for gray or colour.
    EXPECT_EQ(PageColourOf(AnalysePageColour(path_, pages + 1)), PageColour::Neither);
}

TEST_F(ColourVerdict, PathWithBlanksAndNonUtf8BytesArrivesUnchanged)
{
    std::string dir = *folder_ / "folder with blanks \xC3\xA6\xC3\xB8";
    std::filesystem::create_directory(dir);
    // The literal is split because a hex escape takes in all hex digits that follow, and the d
    // would become part of it. The byte E9 followed by d is not valid UTF-8, so the path must be
    // passed on as plain bytes.
    std::string path = dir + "/r\xE9" "d page.pdf";
    TempDir::WriteFile(path, MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}}));
    EXPECT_EQ(AnalysePageColour(path, 1), 1);
}

TEST_F(ColourVerdict, ChangedFileIsReadAgain)
{
    // The two versions swap which page is coloured, so an answer kept from the old content would
    // be wrong for both pages.
    std::string path = folder_->Write("changing.pdf", MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}, {"0 g 20 20 100 100 re f"}}));
    EXPECT_EQ(AnalysePageColour(path, 1), 1);
    EXPECT_EQ(AnalysePageColour(path, 2), 0);
    // Rewritten in place, same size: only the time tells the file changed.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << MakeTestPdf({{"0 g 20 20 100 100 re f"}, {"0 0 1 rg 20 20 100 100 re f"}});
    // Leaves the access time alone and sets the modification time far into the past. Without this,
    // a rewrite within the file system's time resolution could leave the time unchanged. It has to
    // come after the stream above is closed, since writing sets the time again.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    EXPECT_EQ(AnalysePageColour(path, 1), 0);
    EXPECT_EQ(AnalysePageColour(path, 2), 1);
}

TEST_F(ColourVerdict, MakesPopplerSettingsOnlyWhenTheHostHasNone)
{
    std::string path = folder_->Write("settings.pdf", MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}}));
    // Plays a host that has not set up poppler. The analysis must then make the settings itself,
    // as the check for null below confirms.
    globalParams.reset();
    EXPECT_EQ(AnalysePageColour(path, 1), 1);
    EXPECT_NE(globalParams, nullptr);

    globalParams = std::make_unique<GlobalParams>();
    // Kept as a plain pointer only for the comparison at the end, which shows that the host's
    // object was used and not replaced.
    GlobalParams* host = globalParams.get();
    // New content, so the next call has to read the file again while the host's settings are in
    // place.
    TempDir::WriteFile(path, MakeTestPdf({{"0 0 1 rg 20 20 10 10 re f"}}));
    EXPECT_EQ(AnalysePageColour(path, 1), 1);
    EXPECT_EQ(globalParams.get(), host);
}

}  // namespace
