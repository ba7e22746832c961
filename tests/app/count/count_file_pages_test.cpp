// Counting one file: result codes, words per page, the page limit and the
// threshold, the raw scan, and Stop.
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/core/count/count_state.h"
#include "app/core/count/processing_dlg.h"
#include "resources/tallyleaf_ids.h"
#include "tests/app/count/count_test_support.h"


namespace {

// Builds n pages that each hold the single given line, in the page-then-lines shape TextFile
// takes, so a test can scale the page count without touching the text.
std::vector<std::vector<std::string>> Pages(int n, const std::string& line) {
    return std::vector<std::vector<std::string>>(static_cast<size_t>(n), std::vector<std::string>{line});
}

}  // namespace

TEST_F(CountTest, ResultOfEveryKindOfFile) {
    std::string text = TextFile("text.pdf", {{"Hello World"}, {}, {"one two"}});
    std::string zeroBytes = dir.Write("empty.pdf", "");
    std::string garbage = dir.Write("garbage.pdf", "this is not a PDF file at all\n");
    std::filesystem::create_directory(dir / "folder.pdf");
    // A pipe that nobody writes to: a plain blocking open for reading would wait for ever, so a
    // count that tried one would hang here instead of failing.
    std::string fifo = dir / "pipe.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    // The result is either a page count or one of the kCount codes, as both come back through the
    // same int. The encrypted cases are made from text.pdf, which is why it is written before this
    // table is built.
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {text, 3},
        {TextFile("reader-only.pdf", Pages(4, "x"), "40"), 40},   // Poppler finds no pages, the reader 40
        {TextFile("string-count.pdf", Pages(4, "x"), "(40)"), 4}, // no count anywhere: the raw scan
        {TextFile("scan-only.pdf", Pages(2, "x"), "0"), 2},       // neither: the raw scan counts
        {Encrypted(text, "locked.pdf", "secret"), kCountEncrypted},
        {Encrypted(text, "open-lock.pdf", ""), 3},                // an empty user password opens
        {zeroBytes, kCountCorrupt},                               // no raw scan after a failed open
        {garbage, kCountCorrupt},
        {dir / "missing.pdf", kCountReadError},
        {dir / "folder.pdf", kCountReadError},
        {fifo, kCountReadError},
        {"", kCountReadError},
    };
    for (const Case& c : cases) EXPECT_EQ(core.CountFilePages(c.path), c.result) << c.path;
}

TEST_F(CountTest, WordsPerPageAndPagesWithoutText) {
    // Without this option the calls still give the page count, but the tests that check words,
    // characters or the words list all switch it on first.
    core.m_optionsDlg.m_bCountWords = 1;
    std::string text = TextFile("text.pdf", {{"Hello World", "second line here"}, {}, {"one two three four five"}});
    std::string locked = Encrypted(text, "open-lock.pdf", "");
    for (const std::string& path : {text, locked}) {
        ASSERT_EQ(core.CountFilePages(path), 3) << path;
        const CountState& s = g_countState;
        EXPECT_EQ(s.words, 10);
        // Letters only, as spaces are not counted yet: "HelloWorld" is 10, "secondlinehere" 14 and
        // the five number words 19. The second round of the loop expects the same 43, so counts
        // must start afresh for each file and not add up.
        EXPECT_EQ(s.characters, 10 + 14 + 19);
        // A page without text keeps its place in the list as 0, so the position in the list is the
        // page number.
        EXPECT_EQ(s.wordsList, "5,0,5");
        EXPECT_EQ(s.noTextPages, 1);
        EXPECT_TRUE(s.pageWithoutText);
    }

    // With spaces counted, "a b" gives 3 and "c" gives 1, hence 4. Without the option the same
    // file would give 3.
    core.m_optionsDlg.m_bCountSpaces = 1;
    ASSERT_EQ(core.CountFilePages(TextFile("all.pdf", {{"a b"}, {"c"}})), 2);
    EXPECT_EQ(g_countState.characters, 4);
    // The files counted above set this flag, so it also shows that one file's flag does not carry
    // over to the next.
    EXPECT_FALSE(g_countState.pageWithoutText);
    EXPECT_EQ(g_countState.noTextPages, 0);

    // A failed file leaves the counts of the one before reset.
    EXPECT_EQ(core.CountFilePages(dir / "missing.pdf"), kCountReadError);
    EXPECT_EQ(g_countState.words, 0);
    EXPECT_EQ(g_countState.wordsList, "");
}

TEST_F(CountTest, ThresholdIsInclusive) {
    core.m_optionsDlg.m_bCountWords = 1;
    std::string path = TextFile("five-six.pdf", {{"a b c d e"}, {"a b c d e f"}, {}});
    // A page counts as one without text when its words are at or below the threshold. The pages
    // have 5, 6 and 0 words: at 4 only the empty page qualifies, at 5 the first page joins it, at
    // 6 all three do. At -1 not even the empty page qualifies. The words list stays the same
    // throughout.
    struct Case {
        int threshold, noTextPages;
    } cases[] = {{-1, 0}, {0, 1}, {4, 1}, {5, 2}, {6, 3}};
    for (const Case& c : cases) {
        core.m_optionsDlg.m_nThresholdWords = c.threshold;
        ASSERT_EQ(core.CountFilePages(path), 3);
        EXPECT_EQ(g_countState.noTextPages, c.noTextPages) << c.threshold;
        EXPECT_EQ(g_countState.wordsList, "5,6,0");
    }
}

TEST_F(CountTest, PageLimitCountsWordsOfTheFirstPagesOnly) {
    core.m_optionsDlg.m_bCountWords = 1;
    std::string path = TextFile("ten.pdf", Pages(10, "two words"));
    CProcessingDlg dialog(ui);
    // The core holds a bare pointer to a dialog that lives on this test's stack, while the core
    // belongs to the fixture and outlives it. That is why the pointer is set back to null before
    // the test ends.
    core.m_pProgressDlg = &dialog;
    std::vector<std::string> statuses;
    // Runs at each pump of the message loop and keeps a status only when it differs from the last
    // one kept, so the list does not depend on how often the loop is pumped during a page.
    ui.onPump = [&] {
        const std::string& s = ui.modeless.at(0)->texts[ids::IDC_PROCESSING_STATUS];
        if (statuses.empty() || statuses.back() != s) statuses.push_back(s);
    };
    // A limit of 0 means no limit, and 11 on a ten-page file acts like 10. The limit shortens only
    // the word pass: the page count returned stays 10 in every case.
    struct Case {
        int limit;
        std::string wordsList;
    } cases[] = {{3, "2,2,2"}, {10, "2,2,2,2,2,2,2,2,2,2"}, {0, "2,2,2,2,2,2,2,2,2,2"}, {11, "2,2,2,2,2,2,2,2,2,2"}};
    for (const Case& c : cases) {
        core.m_optionsDlg.m_nCountNPages = c.limit;
        EXPECT_EQ(core.CountFilePages(path), 10);
        EXPECT_EQ(g_countState.wordsList, c.wordsList) << c.limit;
    }
    core.m_optionsDlg.m_nCountNPages = 3;
    // The cases above filled the list through the same callback, so it is emptied before the one
    // run whose statuses are compared. In that run the total shown is the limit, 3, and not the
    // file's 10 pages.
    statuses.clear();
    core.CountFilePages(path);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Counting pages", "Page: 1/3 count words", "Page: 2/3 count words",
                                                  "Page: 3/3 count words"}));
    EXPECT_EQ(ui.modeless.at(0)->texts[ids::IDC_PROCESSING_FILE], path);
    core.m_pProgressDlg = nullptr;
}

TEST_F(CountTest, WordsListStopsGrowingPastAThousandCharacters) {
    core.m_optionsDlg.m_bCountWords = 1;
    // Each "12," adds 3 characters: at 333 entries the list holds 998, so
    // one more append takes it to 1001 and then it stops growing.
    ASSERT_EQ(core.CountFilePages(TextFile("long.pdf", Pages(400, "a b c d e f g h i j k l"))), 400);
    const std::string& list = g_countState.wordsList;
    EXPECT_EQ(list.size(), 1001u);
    EXPECT_EQ(list.substr(0, 6), "12,12,");
    // Only the list is cut. The sum still takes in all 400 pages, 4800 words, although the list
    // ends after 334 entries.
    EXPECT_EQ(g_countState.words, 400 * 12);
}

// Stop cuts the word pass short, unless it came while the last page was
// counted anyway.
TEST_F(CountTest, StopDuringTheWordCountLeavesTheFileUncounted) {
    core.m_optionsDlg.m_bCountWords = 1;
    std::string path = TextFile("ten.pdf", Pages(10, "two words"));
    struct Case {
        std::string stopAt;
        int result;
    } cases[] = {{"Page: 2/10 count words", kCountStopped}, {"Page: 10/10 count words", 10}};
    for (const Case& c : cases) {
        const std::string& stopAt = c.stopAt;
        SCOPED_TRACE(stopAt);
        // A stop request stays set on its dialog, so each case needs a new one; with a shared
        // dialog the second case would be stopped before it began.
        CProcessingDlg dialog(ui);
        core.m_pProgressDlg = &dialog;
        // The last entry is the dialog of the current round, as the loop opens one per case. Stop
        // is pressed from inside the pump, just as a click would arrive while the count is
        // running.
        ui.onPump = [&] {
            if (ui.modeless.back()->texts[ids::IDC_PROCESSING_STATUS] == stopAt)
                ui.modeless.back()->onCommand(ids::IDC_PROCESSING_STOP);
        };
        EXPECT_EQ(core.CountFilePages(path), c.result);
        // The request is recorded in both cases, even where the count came to its end with 10.
        // Only the result tells a finished file from one cut short.
        EXPECT_TRUE(dialog.StopRequested());
        EXPECT_TRUE(ui.modeless.back()->hidden);
        core.m_pProgressDlg = nullptr;
    }
}

TEST_F(CountTest, FileThatVanishesWhileCountedIsAReadError) {
    std::string path = TextFile("going.pdf", Pages(2, "x"));
    CProcessingDlg dialog(ui);
    core.m_pProgressDlg = &dialog;
    // The file exists when the count is called and goes at the first pump. Later pumps do no harm,
    // as removing a path that no longer exists only returns false.
    ui.onPump = [&] { std::filesystem::remove(path); };
    EXPECT_EQ(core.CountFilePages(path), kCountReadError);
    core.m_pProgressDlg = nullptr;
}

TEST_F(CountTest, RawScanTable) {
    // A marker is "/Type /Page " with exactly one space inside and one after, and with a byte
    // before it that is not the file's first. A space, a line end or "<" may stand before it. The
    // case with a zero byte passes its length, 14, because the string would otherwise end at that
    // byte.
    struct Case {
        std::string bytes;
        int count;
    } cases[] = {
        {"x<</Type /Page /Parent 3 0 R>>", 1},
        {"x<</Type /Pages /Kids [3 0 R]>>", 0},
        {"x /Type/Page /Parent", 0},
        {"x /Type /Page\n/Parent", 0},
        {"x\n/Type /Page \r/Type /Page <</Type /Page ", 3},
        {"x /Type /Page /Type /Page ", 2},  // the scan goes on inside a marker
        {"/Type /Page >>", 0},              // nothing precedes the first byte
        {" /Type /Page >>", 0},             // the first byte is never examined
        {"x /Type /Page", 0},               // cut by the end of the file
        {std::string("x /Type /Pa\0e ", 14), 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("raw.bin", c.bytes);
        EXPECT_EQ(core.ScanPageMarkers(path), c.count) << c.bytes;
    }
    // A file that cannot be read gives -1, which keeps it apart from a readable file without
    // markers, which gives 0.
    EXPECT_EQ(core.ScanPageMarkers(dir / "missing.bin"), -1);

    // A file larger than the scan's window: markers across its borders count.
    std::string big(3 << 20, 'z');
    // The marker is 13 characters and replaces 13, so the size stays 3 MiB. The loop condition
    // keeps the last one whole: it places 32, from offset 1000 to 3100721.
    for (size_t at = 1000; at + 20 < big.size(); at += 99991) big.replace(at, 13, " /Type /Page ");
    // Lies across the 1 MiB mark, 5 bytes before it and 8 after, and touches none of the markers
    // above. It brings the expected count to 33.
    big.replace((1 << 20) - 5, 13, " /Type /Page ");
    dir.Write("big.bin", big);
    size_t expected = 0;
    // The search resumes 6 characters on, inside the marker just found, so that a marker whose
    // leading space is the last one's trailing space would be counted too, as the scan does.
    for (size_t p = big.find(" /Type /Page "); p != std::string::npos; p = big.find(" /Type /Page ", p + 6)) ++expected;
    EXPECT_EQ(core.ScanPageMarkers(dir / "big.bin"), static_cast<int>(expected));
}

TEST_F(CountTest, StopDuringTheRawScan) {
    // Every byte could begin a marker and none completes one, so the scan has work to do to the
    // end and would find 0 if it were not stopped.
    std::string bytes(100000, '/');
    std::string path = dir.Write("slashes.bin", bytes);
    CProcessingDlg dialog(ui);
    core.m_pProgressDlg = &dialog;
    int pumpsAtStop = 0;
    ui.onPump = [&] {
        if (ui.pumps == 10) {
            pumpsAtStop = ui.pumps;
            ui.modeless.at(0)->onCommand(ids::IDC_PROCESSING_STOP);
        }
    };
    EXPECT_EQ(core.ScanPageMarkers(path), kCountStopped);
    // The scan need not notice Stop at the very next byte, but it may pump at most 250 times more,
    // far fewer than the 100000 bytes of the file.
    EXPECT_LE(ui.pumps - pumpsAtStop, 250);
    // A flag set before the scan stops it at once.
    ui.onPump = nullptr;
    // The same dialog still carries the stop request. With no callback left to press Stop, an
    // unchanged pump count shows that the scan looks at the flag before it first pumps.
    int before = ui.pumps;
    EXPECT_EQ(core.ScanPageMarkers(path), kCountStopped);
    EXPECT_EQ(ui.pumps, before);
    core.m_pProgressDlg = nullptr;
}

// Annotations that print but carry no appearance count as Poppler prints
// them; a field tree that branches exponentially is not built.
TEST_F(CountTest, PrintingAnnotationsCountAsPrinted) {
    core.m_optionsDlg.m_bCountWords = 1;
    // The objects are numbered by position: catalog 1, page tree 2, page 3, contents 4, and the
    // extra ones from 5 on. The page's own content is empty, so any word counted comes from an
    // annotation.
    auto document = [](const std::string& annots, const std::string& acroForm, const std::vector<std::string>& extra) {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R " + acroForm + " >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + annots + "] >>",
            pdf_fixtures::Stream(""),
        };
        objects.insert(objects.end(), extra.begin(), extra.end());
        return ClassicPdf(objects);
    };
    const std::string freeText =
        "<< /Type /Annot /Subtype /FreeText /Rect [72 600 500 700] /F 4 /Contents (Printed note here) "
        "/DA (/Helv 12 Tf 0 g) >>";
    // The flags 6 are Print (4) and Hidden (2) together, and Hidden wins. If it were printed,
    // free-text.pdf would give 5 words and not 3.
    const std::string hiddenNote =
        "<< /Type /Annot /Subtype /FreeText /Rect [72 400 500 500] /F 6 /Contents (not printed) /DA (/Helv 12 Tf 0 g) >>";
    const std::string field =
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Three field words) /Rect [72 300 500 340] /F 4 "
        "/P 3 0 R /DA (/Helv 12 Tf 0 g) >>";
    // Fields 8 on: each has the next as both of its kids, 40 deep.
    std::vector<std::string> tree;
    // Entry i becomes object 8 + i and points to 9 + i, twice. With 39 such levels above the leaf
    // there are 2^39 paths to it, so a walk without a bound would never finish in practice.
    for (int i = 0; i < 40; ++i) {
        std::string next = std::to_string(9 + i) + " 0 R";
        tree.push_back(i + 1 < 40 ? "<< /T (n" + std::to_string(i) + ") /Kids [" + next + " " + next + "] >>"
                                  : "<< /T (leaf) /FT /Tx /V (x) >>");
    }
    struct Case {
        std::string name, pdf, words;
    } cases[] = {
        {"free-text.pdf", document("5 0 R 6 0 R", "", {freeText, hiddenNote}), "3"},
        {"field.pdf",
         document("5 0 R", "/AcroForm << /Fields [5 0 R] /NeedAppearances true /DA (/Helv 0 Tf 0 g) >>", {field}), "3"},
        {"hostile-tree.pdf",
         [&] {
             // The two empty streams only fill numbers 6 and 7, so that the tree starts at 8,
             // where /Fields points. Adding or removing an extra object here would shift every
             // reference in the tree.
             std::vector<std::string> extra = {freeText, pdf_fixtures::Stream(""), pdf_fixtures::Stream("")};
             extra.insert(extra.end(), tree.begin(), tree.end());
             return document("5 0 R", "/AcroForm << /Fields [8 0 R] >>", extra);
         }(),
         "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core.CountFilePages(dir.Write(c.name, c.pdf)), 1) << c.name;
        EXPECT_EQ(std::to_string(g_countState.words), c.words) << c.name;
    }
}
