// The files a count leaves beside the list: per-file words-per-page,
// no-text, colour and inventory reports, and the run's summaries.
#include "app/core/command_words.h"
#include "app/core/environment/write_failures.h"
#include "tests/app/count/count_test_support.h"

namespace fs = std::filesystem;

// Runs counts over small generated PDF files and compares the reports they write byte for byte.
// SetUp turns on word and colour counting and gives the words, colour and inventory reports a
// subfolder each, so a test can tell which kind of report a file belongs to. A test then changes
// the options it cares about, adds rows, starts the count and reads the files back, with
// UnableMessages showing whether a failed write was reported.
class SideReportsTest : public CountTest {
protected:
    void SetUp() override {
        const char* none[] = {"/usr/bin/tallyleaf"};
        InitCommandWords(1, none);
        fs::create_directory(dir / "words");
        fs::create_directory(dir / "colour");
        fs::create_directory(dir / "inventory");
        COptionsDlg& o = core.m_optionsDlg;
        o.m_bCountWords = 1;
        o.m_strWordsReportsPath = dir / "words";
        o.m_bCountColourPages = 1;
        o.m_strColourReportPath = dir / "colour";
        o.m_strInventoryPath = dir / "inventory";
    }
    // Searching backwards from position 0 can match only at the very start, so a message with the
    // word further on is left out. The order of the messages is kept.
    std::vector<std::string> UnableMessages() {
        std::vector<std::string> texts;
        for (const auto& m : ui.messages)
            if (m.text.rfind("Unable", 0) == 0) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(SideReportsTest, FilesOfARunByteForByte) {
    // Each inner list is one page. Page 1 has 2 + 4 = 6 words, page 2 none and page 3 has 2, which
    // gives the 8 of the inventory's total.
    std::string text = TextFile("text.pdf", {{"Hello World", "beta Alpha alpha beta"}, {}, {"one two"}});
    std::string full = TextFile("full.pdf", {{"a b"}, {"c"}});
    // Nothing in this test hands the password to the count, so this file stands for one that
    // fails.
    std::string locked = Encrypted(text, "locked.pdf", "secret");
    for (const std::string& p : {text, full, locked}) core.AddFileRow(p, 1);

    core.OnCountFilesInList();
    EXPECT_TRUE(UnableMessages().empty());

    const std::string w = dir / "words/", c = dir / "colour/", i = dir / "inventory/";
    // A file's path is followed by the numbers of its pages without text. The full file has none,
    // so its path stands alone, and the locked file gets no line at all.
    EXPECT_EQ(TempDir::ReadFile(w + "notext_report.txt"), text + ",2\r\n" + full + "\r\n");
    EXPECT_EQ(TempDir::ReadFile(w + "text.pdf_words_per_page_report.txt"), "1,6\r\n2,0\r\n3,2\r\n");
    EXPECT_EQ(TempDir::ReadFile(w + "text.pdf_notext_report.txt"), "2");
    EXPECT_EQ(TempDir::ReadFile(w + "full.pdf_words_per_page_report.txt"), "1,2\r\n2,1\r\n");
    EXPECT_FALSE(fs::exists(w + "full.pdf_notext_report.txt"));  // empty, removed
    // A failed file leaves no words reports, yet its colour report and its inventory are still
    // written, with nothing counted in them.
    EXPECT_FALSE(fs::exists(w + "locked.pdf_words_per_page_report.txt"));
    EXPECT_FALSE(fs::exists(w + "locked.pdf_notext_report.txt"));

    // Black text is gray; a failed file gets the first line and 0,0.
    EXPECT_EQ(TempDir::ReadFile(c + "color_report.csv"), "Filename,Color pages,Gray/BW pages\r\n" + text + ",0,3\r\n" + full +
                                                      ",0,2\r\n" + locked + ",0,0\r\n");
    EXPECT_EQ(TempDir::ReadFile(c + "text.pdf_color_report.csv"), "Page,Color,Gray/BW\r\n1,0,1\r\n2,0,1\r\n3,0,1\r\n");
    EXPECT_EQ(TempDir::ReadFile(c + "locked.pdf_color_report.csv"), "Page,Color,Gray/BW\r\n");

    // Sorted by byte value, so capitals come before small letters and \"Alpha\" and \"alpha\" are
    // separate entries.
    EXPECT_EQ(TempDir::ReadFile(i + "text.pdf_words_inventory.csv"),
              "\"Alpha\",1\r\n\"Hello\",1\r\n\"World\",1\r\n\"alpha\",1\r\n\"beta\",2\r\n\"one\",1\r\n\"two\",1\r\n"
              "\r\n\"Total Count\",8\r\n");
    EXPECT_EQ(TempDir::ReadFile(i + "locked.pdf_words_inventory.csv"), "\r\n\"Total Count\",0\r\n");
}

TEST_F(SideReportsTest, ColourPassOverEveryPage) {
    auto page = [](int contents) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(contents) +
               " 0 R >>";
    };
    using pdf_fixtures::Stream;
    // Objects are numbered by their place in the list: catalog 1, page tree 2, pages 3 to 5,
    // contents 6 and 7. The first page is filled with red (1 0 0 rg); the other two share one
    // stream filled with mid gray (0.5 g), hence one colour page and two gray ones.
    std::string path =
        dir.Write("cover.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", page(6), page(7),
                                           page(7), Stream("1 0 0 rg 20 20 160 160 re f"), Stream("0.5 g 20 20 160 160 re f")}));
    core.AddFileRow(path, 1);
    // The page limit of the word count does not limit the colour pass.
    core.m_optionsDlg.m_nCountNPages = 1;
    core.OnCountFilesInList();
    EXPECT_EQ(TempDir::ReadFile(dir / "colour/cover.pdf_color_report.csv"), "Page,Color,Gray/BW\r\n1,1,0\r\n2,0,1\r\n3,0,1\r\n");
    EXPECT_EQ(TempDir::ReadFile(dir / "colour/color_report.csv"), "Filename,Color pages,Gray/BW pages\r\n" + path + ",1,2\r\n");
    EXPECT_EQ(core.List().GetItemText(0, COL_COLOUR_PAGES), "1");
    EXPECT_EQ(core.List().GetItemText(0, COL_GRAY_PAGES), "2");
    EXPECT_EQ(core.m_nTotalColourPages, 1);
    EXPECT_EQ(core.m_nTotalGrayPages, 2);
}

TEST_F(SideReportsTest, QuotesAndCommasInCsvFields) {
    // The backslashes are escapes inside the PDF string, so the page reads: say (hi) \"q\" x,y.
    // The file name holds a comma and quotes too, which puts the path to the same test as the
    // words.
    std::string odd = TextFile("a,\"b\".pdf", {{"say \\(hi\\) \"q\" x,y"}});
    core.AddFileRow(odd, 1);
    // Only a trailing character is cut, so x,y keeps its comma.
    core.m_optionsDlg.m_bFilter = 1;
    core.OnCountFilesInList();
    // A field with a comma or quote is put in quotes and each quote inside it is doubled.
    std::string quotedPath = "\"" + dir.Path() + "/a,\"\"b\"\".pdf\"";
    EXPECT_EQ(TempDir::ReadFile(dir / "colour/color_report.csv"),
              "Filename,Color pages,Gray/BW pages\r\n" + quotedPath + ",0,1\r\n");
    // With the filter on, "(hi)" and "\"q\"" lose their last character.
    EXPECT_EQ(TempDir::ReadFile(dir / "inventory/a,\"b\".pdf_words_inventory.csv"),
              "\"\"\"q\",1\r\n\"(hi\",1\r\n\"say\",1\r\n\"x,y\",1\r\n\r\n\"Total Count\",4\r\n");
}

TEST_F(SideReportsTest, RunsWithoutWordsOrReportFolders) {
    // No word counting: no no-text summary; colour counted without a folder:
    // counts shown, no colour files.
    core.m_optionsDlg.m_bCountWords = 0;
    core.m_optionsDlg.m_strColourReportPath.clear();
    core.AddFileRow(TextFile("a.pdf", {{"x"}}), 1);
    core.OnCountFilesInList();
    EXPECT_TRUE(fs::is_empty(dir / "words"));
    EXPECT_TRUE(fs::is_empty(dir / "colour"));
    // The inventory folder is still set here, but without word counting no inventory is written.
    EXPECT_TRUE(fs::is_empty(dir / "inventory"));
    EXPECT_EQ(core.List().GetItemText(0, COL_COLOUR_PAGES), "0");
}

TEST_F(SideReportsTest, FolderThatCannotBeWrittenGivesOneMessagePerCount) {
    // This folder is never created, so each report fails when it is opened.
    const std::string nowhere = dir / "missing";
    core.m_optionsDlg.m_strWordsReportsPath = nowhere;
    core.m_optionsDlg.m_strColourReportPath = nowhere;
    core.m_optionsDlg.m_strInventoryPath = nowhere;
    core.AddFileRow(TextFile("a.pdf", {{"x"}}), 1);
    core.AddFileRow(TextFile("b.pdf", {{"y"}}), 1);
    // Twelve reports fail in each count; each count says so once, naming
    // the first.
    const std::string once = "Unable to open file: " + nowhere +
                             "/color_report.csv\n\nOther report files this count cannot write are not named again.";
    core.OnCountFilesInList();
    EXPECT_EQ(UnableMessages(), std::vector<std::string>{once});
    EXPECT_EQ(core.List().GetItemText(1, COL_PAGES), "1");  // the count went on
    EXPECT_TRUE(AnyWriteFailed());

    // Without this the first count's message would still be in the list and the check below would
    // find two. The message is due once in each count, not once in the life of the core.
    ui.messages.clear();
    ui.answers.push_back(IDYES);
    core.OnCountFilesInList();
    EXPECT_EQ(UnableMessages(), std::vector<std::string>{once});
}
