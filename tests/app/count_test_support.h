// What the counting tests share: a core over a scripted interface with
// Poppler's settings made, and a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/tallyleaf_core.h"
#include "app/core/xpdf_settings.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/scripted_user_interface.h"

class CountTestDir {
public:
    CountTestDir() {
        char pattern[] = "/tmp/tallyleaf-count-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~CountTestDir() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

class CountTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!XpdfSettingsExist()) CreateXpdfSettings();
    }
    // Writes a PDF of text pages into the folder and returns its path.
    std::string TextFile(const std::string& name, const std::vector<std::vector<std::string>>& pages,
                         const std::string& pagesCount = "") {
        std::string path = dir / name;
        pdf_fixtures::WriteBytes(path, pdf_fixtures::TextPdf(pages, pagesCount));
        return path;
    }
    // The same file encrypted by qpdf with the given user password.
    std::string Encrypted(const std::string& plain, const std::string& name, const std::string& userPassword) {
        std::string out = dir / name;
        std::string command = "qpdf --encrypt '" + userPassword + "' owner 256 -- '" + plain + "' '" + out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return out;
    }

    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    CountTestDir dir;
};
