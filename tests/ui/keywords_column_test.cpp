// The keywords column of the shown list: each row's keywords are read when
// the list first paints the row, and only then.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <string>

#include "app/ui/file_list_view.h"
#include "tests/support/classic_pdf.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/main_window_fixture.h"

namespace {

std::string PdfWithKeywords(const std::string& keywords) {
    return ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", "<< /Keywords (" + keywords + ") >>"},
                      "/Root 1 0 R /Info 4 0 R");
}

}  // namespace

TEST_F(MainWindowFixture, KeywordsShowWhenTheirRowsArePaintedAndOnlyThen) {
    ASSERT_TRUE(core.OnInitDialog());
    core.m_optionsDlg.m_bKeywords = 1;
    TempDir files;
    const std::string keywords = "alpha & <beta>";
    // More rows than the window shows: those out of sight are never read.
    const int rows = 200;
    for (int i = 0; i < rows; ++i)
        core.AddFileRow(files.Write(std::to_string(i) + ".pdf", PdfWithKeywords(keywords + " " + std::to_string(i))), 1);
    EXPECT_TRUE(core.List().IsItemTextDeferred(0, COL_KEYWORDS));

    window->Show();
    window->Refresh();
    window->Update();
    wxTheApp->Yield(true);
    EXPECT_FALSE(core.List().IsItemTextDeferred(0, COL_KEYWORDS));
    EXPECT_TRUE(core.List().IsItemTextDeferred(rows - 1, COL_KEYWORDS));
    EXPECT_EQ(core.List().GetItemText(0, COL_KEYWORDS), keywords + " 0");

    // The view gives the same text as the list, painted or not.
    CFileListView* list = window->ListView();
    EXPECT_EQ(list->GetItemText(rows - 1, COL_KEYWORDS).utf8_string(), keywords + " " + std::to_string(rows - 1));
    window->Close();
    wxTheApp->Yield(true);
}
