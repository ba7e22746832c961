// What the counting tests share: a core over a scripted interface with
// Poppler's settings made, and a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/count/xpdf_settings.h"
#include "app/core/tallyleaf_core.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

class CountTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!XpdfSettingsExist()) CreateXpdfSettings();
    }
    // Writes a PDF of text pages into the folder and returns its path.
    std::string TextFile(const std::string& name, const std::vector<std::vector<std::string>>& pages,
                         const std::string& pagesCount = "") {
        return dir.Write(name, pdf_fixtures::TextPdf(pages, pagesCount));
    }
    // The same file encrypted by qpdf with the given user password.
    std::string Encrypted(const std::string& plain, const std::string& name, const std::string& userPassword) {
        std::string out = dir / name;
        EXPECT_EQ(RunProgram({"qpdf", "--encrypt", userPassword, "owner", "256", "--", plain, out}), 0) << out;
        return out;
    }

    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    TempDir dir;
};
