// Starts wx once for all window tests; they need a display (Xvfb in CI).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

#include "tests/support/registered_metadex.h"

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    void OnAssertFailure(const wxChar* file, int line, const wxChar*, const wxChar* cond, const wxChar*) override {
        std::fprintf(stderr, "wx check failed: %s:%d %s\n", wxString(file).utf8_str().data(), line,
                     wxString(cond).utf8_str().data());
        ADD_FAILURE() << "wx check failed";
    }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RegisteredMetadexEnvironment);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: the window tests need one (run under xvfb-run)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
