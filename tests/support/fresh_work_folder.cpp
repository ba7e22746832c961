// Every test process runs in a folder of its own, so that files the program
// writes by bare name ("setup.ini") neither land in the build tree nor carry
// settings from one test into the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/temp_dir.h"

namespace {

class FreshWorkFolder : public ::testing::Environment {
public:
    void SetUp() override {
        m_folder = std::make_unique<TempDir>();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder->Path());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        m_folder.reset();
    }

private:
    std::unique_ptr<TempDir> m_folder;
    std::filesystem::path m_previous;
};

::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new FreshWorkFolder);

}  // namespace
