#pragma once
// The metadata server registered as an installed system has it: comreg run
// on the built library into the registry that TALLYLEAF_REGISTRY names. A
// test program whose start-up creates the metadata object sets up a
// registry of its own this way.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/run_program.h"
#include "tests/support/temp_registry.h"

// 0 when the server was registered.
inline int RegisterMetadexForTests()
{
    return RunProgram({TL_COMREG_PROGRAM, TL_METADEX_LIBRARY});
}

// For a whole test program: a registry of its own with the server in it.
class RegisteredMetadexEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_registry = std::make_unique<TempRegistry>();
        ASSERT_EQ(RegisterMetadexForTests(), 0);
    }
    void TearDown() override { m_registry.reset(); }

private:
    std::unique_ptr<TempRegistry> m_registry;
};
