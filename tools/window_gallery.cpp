// window_gallery: opens every window and dialog of Tallyleaf and of the
// Updater, as their commands open them, and saves a PNG of each into the
// folder given as its argument. Run it on a display of its own
// (tools/screenshots.sh starts one); it works in the current folder, where
// the Options dialog reads and writes setup.ini.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "app/core/count/gray_analysis_dlg.h"
#include "platform/shell_open.h"
#include "app/core/tallyleaf_core.h"
#include "app/ui/file_list_view.h"
#include "app/ui/message_box.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/template_dialog.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_ids.h"
#include "resources/tallyleaf_resources.h"
#include "updater/new_version_dlg.h"
#include "updater/background_dialog.h"
#include "updater/updater_window.h"

namespace {

class GalleryApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

std::string g_folder;
int g_saved = 0;

void Settle(int milliseconds) {
    wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// Saves the screen around a window, its title bar included. GTK 3 draws
// nothing into a screen device context, so the X server's picture is taken
// with ImageMagick.
void Snap(const wxRect& area, const std::string& name) {
    wxTheApp->Yield(true);
    wxRect r = area;
    r.Inflate(8, 8);
    r.y -= 24;
    r.height += 24;
    r.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    std::string path = g_folder + "/" + name + ".png";
    wxArrayString output, errors;
    wxString command = wxString::Format("convert x:root -crop %dx%d+%d+%d +repage \"%s\"", r.width, r.height, r.x, r.y,
                                        wxString::FromUTF8(path.c_str()));
    if (wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS) == 0) {
        std::printf("%s\n", path.c_str());
        ++g_saved;
    } else {
        std::fprintf(stderr, "window_gallery: %s failed (is ImageMagick installed?)\n", path.c_str());
    }
}

void SnapWindow(wxWindow* window, const std::string& name) {
    Settle(1000);
    Snap(window->GetScreenRect(), name);
}

// Snaps the next top-level window that shows up (a modal dialog opened by
// a command) and closes it as Cancel would.
class NextWindow : public wxTimer {
public:
    NextWindow(std::string name, std::function<void(wxWindow*)> close = {})
        : m_name(std::move(name)), m_close(std::move(close)) {
        for (wxWindow* w : wxTopLevelWindows) m_before.insert(w);
        Start(100);
    }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            if (m_before.count(w) || !w->IsShown()) continue;
            // Give the window manager time to put it on the screen.
            if (++m_ticks < 12) return;
            Stop();
            Snap(w->GetScreenRect(), m_name);
            if (m_close)
                m_close(w);
            else if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            return;
        }
    }

private:
    std::string m_name;
    std::function<void(wxWindow*)> m_close;
    std::set<wxWindow*> m_before;
    int m_ticks = 0;
};

void OpenMenuAndSnap(CTallyleafDlg& window, int menuIndex, const std::string& name) {
    wxUIActionSimulator sim;
    wxMenuBar* bar = window.GetMenuBar();
    wxRect at = bar->GetScreenRect();
    // The menu titles stand side by side from the left; step over them.
    int x = at.x + 6;
    for (int i = 0; i < menuIndex; ++i) x += bar->GetTextExtent(bar->GetMenuLabelText(i)).x + 18;
    sim.MouseMove(x + 10, at.y + at.height / 2);
    Settle(100);
    sim.MouseClick();
    Settle(1200);
    Snap(wxRect(window.GetScreenPosition() - wxPoint(0, 480), wxSize(window.GetSize().x, 560)), name);
    sim.Char(WXK_ESCAPE);
    Settle(300);
}

void RunGallery() {
    WxUserInterface ui(TallyleafResources());
    CTallyleafCore core(ui);
    auto* window = new CTallyleafDlg(core);
    wxUIActionSimulator().MouseMove(1, 1);  // no tooltip over the pictures
    ui.SetMainWindow(window);
    ui.SetUpListColumns();  // as a start-up that went through gives them
    window->Show();
    window->LayoutControls();
    core.AddFileRow("/tmp/example report.pdf", 1);
    core.AddFileRow("/tmp/a much longer file name of a scanned book.pdf", 1);
    core.AddFileRow("/tmp/caf\xe9 cr\xe8me.pdf", 1);  // a name from a Latin-1 system
    SnapWindow(window, "main-window");

    window->SetClientSize(wxSize(200, 100));  // the least size
    window->LayoutControls();
    SnapWindow(window, "main-window-least");
    window->SetClientSize(window->GetMinClientSize() + wxSize(260, 160));
    window->LayoutControls();
    SnapWindow(window, "main-window-larger");
    window->ListView()->Scroll(20, -1);
    SnapWindow(window, "main-window-scrolled");
    window->ListView()->Scroll(0, -1);


    auto run = [&](const std::string& name, int command) {
        NextWindow next(name);
        window->RunCommand(command);
        Settle(200);
    };
    // Dialogs that lie wholly over another window come out black in the X
    // server's picture on Xvfb; the main window steps aside meanwhile.
    window->Iconize(true);
    Settle(300);
    run("options", ids::ID_OPTIONS);
    run("folder-chooser", ids::ID_SCAN_DIRECTORIES);
    run("division", ids::ID_SELECT_BY_REMAINDER);
    run("scripting", ids::ID_SCRIPT_ALL);
    run("update", ids::ID_CHECK_FOR_UPDATES);
    run("about", ids::ID_SYSCOMMAND_ABOUT);
    {
        NextWindow next("splash");
        core.m_bSplashArmed = true;
        core.OnTimer(1);
    }
    {
        NextWindow next("gray-analysis");
        CGrayAnalysisDlg gray(ui);
        ui.RunModal(gray);
    }
    {
        NextWindow next("message-box");
        ui.MessageBox("default.lst", "List File Saved OK", MB_OK);
    }
    {
        NextWindow next("message-box-done");
        ui.MessageBox("Done.", "Tallyleaf", MB_OK);
    }
    {
        NextWindow next("message-box-cannot-open");
        OpenOutcome failed{OpenOutcome::Failed, 4};
        ui.MessageBox(CannotOpenText({"/home/user/Documents/reports/2026/a scanned book.pdf"}, failed), "Tallyleaf",
                      MB_OK | MB_ICONWARNING);
    }
    {
        NextWindow next("message-box-long-path");
        ui.MessageBox("Unable to open file: /home/user/Documents/reports/2026/words/per page/"
                      "a much longer file name of a scanned book from the archive of the county library.pdf"
                      "_words_per_page_report.txt\n\nOther report files this count cannot write are not named again.",
                      "Tallyleaf", MB_OK);
    }
    for (int templateId : {ids::IDD_PROCESSING, ids::IDD_SCAN}) {
        auto modeless = ui.CreateModeless(templateId, [](int) {});
        int text = templateId == ids::IDD_PROCESSING ? static_cast<int>(ids::IDC_PROCESSING_FILE) : static_cast<int>(ids::IDC_SCAN_DIRECTORY);
        modeless->SetItemText(text, "/home/user/Documents/reports/2026/a much longer file name of a scanned book.pdf");
        if (templateId == ids::IDD_PROCESSING) modeless->SetItemText(ids::IDC_PROCESSING_STATUS, "Counting pages");
        wxWindow* shown = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CTemplateDialog*>(w); d && d->IsShown()) shown = d;
        if (shown) SnapWindow(shown, templateId == ids::IDD_PROCESSING ? "processing" : "scan");
    }

    {
        NextWindow next("updater-about");
        CUpdaterAboutDlg about;
        about.ShowModal();
    }
    {
        NextWindow next("updater-offer");
        CNewVersionDlg offer("A new version of Tallyleaf (4.02) is available.", "Do you want to download it now?");
        offer.ShowModal();
    }
    {
        CUpdaterWindow status;
        UpdaterFields fields;
        fields.productName = "Tallyleaf";
        fields.installedVersion = "4.01";
        fields.makerVersion = "4.02";
        fields.downloadSiteVersion = "4.02";
        fields.status = "No internet connection or connection error";
        status.ShowFields(fields);
        status.Show();
        SnapWindow(&status, "updater-status");
        status.Hide();
    }
    window->Iconize(false);
    // Menus too come out black when they lie wholly over the window: near
    // the bottom of the screen they open upwards, over the desktop.
    window->Move(20, wxGetDisplaySize().y - 90);
    window->Raise();
    Settle(500);
    const char* menus[] = {"file", "setup", "filter", "action", "sort", "reports", "help"};
    for (int i = 0; i < 7; ++i) OpenMenuAndSnap(*window, i, std::string("menu-") + menus[i]);
    core.RunExitPath();
    Settle(100);  // the window goes before the core it shows
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GalleryApp);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_gallery <folder for the pictures>\n");
        return 2;
    }
    g_folder = argv[1];
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "window_gallery: no display\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    RunGallery();
    wxEntryCleanup();
    return g_saved > 0 ? 0 : 1;
}
