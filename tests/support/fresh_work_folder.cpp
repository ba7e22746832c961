// Every test process runs in a folder of its own, so that files the program
// writes by bare name ("setup.ini") neither land in the build tree nor carry
// settings from one test into the next.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/temp_work_folder.h"

namespace {

class FreshWorkFolder : public ::testing::Environment {
public:
    void SetUp() override { m_folder = std::make_unique<TempWorkFolder>(); }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new FreshWorkFolder);

}  // namespace
