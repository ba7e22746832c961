#include "app/ui/tallyleaf_app.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "app/core/command_words.h"
#include "app/core/tallyleaf_core.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_resources.h"

namespace {

class TallyleafApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // A failed toolkit check is reported, never shown as a box that would
    // hold an unattended run.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override {
        std::fprintf(stderr, "%s:%d: %s: %s %s\n", wxString(file).utf8_str().data(), line,
                     wxString(func).utf8_str().data(), wxString(cond).utf8_str().data(),
                     wxString(msg ? msg : wxT("")).utf8_str().data());
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TallyleafApp);

bool RunMainWindow(int argc, char** argv, int& result) {
    if (!wxEntryStart(argc, argv)) return false;
    wxTheApp->CallOnInit();
    {
        WxUserInterface ui(TallyleafResources());
        const bool unattended = CommandWordsEndTheRun();
        ui.SetUnattended(unattended);
        // The toolkit's own messages too, which it would show as a box.
        if (unattended) delete wxLog::SetActiveTarget(new wxLogStderr());
        CTallyleafCore core(ui);
        auto* window = new CTallyleafDlg(core);
        ui.SetMainWindow(window);
        core.OnInitDialog();
        // A start-up that failed before -q was reached ends such a run as
        // it ends without a display, instead of leaving a window to close.
        if (!core.HasEnded() && unattended) core.RunExitPath();
        if (!core.HasEnded()) {
            window->Show();
            window->LayoutControls();
            if (core.SplashArmed()) window->StartSplashTimer();
            wxTheApp->OnRun();
        }
        if (!core.HasEnded()) core.RunExitPath();  // the loop ended without us (session end)
        result = core.DialogResult();
    }
    wxEntryCleanup();
    return true;
}
