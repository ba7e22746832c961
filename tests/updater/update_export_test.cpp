// The export as a program loads it, in a process without a window system.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/support/temp_registry.h"

#ifdef UPDATER_LIBRARY
TEST(UpdateExport, OnlyUpdateIsExportedAndItNeedsAWindowSystem)
{
    TempRegistry registry;
    void* library = dlopen(UPDATER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using UpdateFunction = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                   int, int);
    auto update = reinterpret_cast<UpdateFunction>(dlsym(library, "Update"));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(dlsym(library, "CUpdaterDlg"), nullptr);
    EXPECT_EQ(update("Tallyleaf", "4.01", "Tallyleaf", "http://127.0.0.1:9/a", "http://127.0.0.1:9/b",
                     "http://127.0.0.1:9/c", 1, 1),
              -1);
    EXPECT_EQ(registry.Text(), "");
    dlclose(library);
}
#endif
