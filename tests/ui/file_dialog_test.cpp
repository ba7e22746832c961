// The program's file dialogs as GTK shows them: which names their filters
// offer, what they show as captions, where they start; and the one box a
// count shows when the validating reader cannot be started.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/settings/options_dlg.h"
#include "app/ui/template_dialog.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_work_folder.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/template_dialog_driver.h"

namespace {

// The few GTK calls the tests ask the open dialog, looked up in the GTK
// that wx has loaded (the program builds without GTK's headers).
struct GtkFileFilterInfo {
    int contains;  // GTK_FILE_FILTER_DISPLAY_NAME = 4
    const char* filename;
    const char* uri;
    const char* displayName;
    const char* mimeType;
};
struct GSList {
    void* data;
    GSList* next;
};
template <typename F>
F Gtk(const char* name) {
    void* symbol = dlsym(RTLD_DEFAULT, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
}

// What an open GTK file dialog shows: its folder, the captions of its
// filters, the name typed in a save dialog, and whether its chosen filter
// offers a name.
struct ShownFileDialog {
    std::string folder;
    std::vector<std::string> captions;
    std::string typedName;
    std::function<bool(const std::string&)> offers;
};

ShownFileDialog Look(wxFileDialog& dialog) {
    void* chooser = dialog.GetHandle();
    ShownFileDialog shown;
    char* folder = Gtk<char* (*)(void*)>("gtk_file_chooser_get_current_folder")(chooser);
    if (folder) shown.folder = folder;
    auto free = Gtk<void (*)(void*)>("g_free");
    free(folder);
    GSList* filters = Gtk<GSList* (*)(void*)>("gtk_file_chooser_list_filters")(chooser);
    for (GSList* f = filters; f; f = f->next)
        shown.captions.push_back(Gtk<const char* (*)(void*)>("gtk_file_filter_get_name")(f->data));
    Gtk<void (*)(GSList*)>("g_slist_free")(filters);
    if (dialog.HasFlag(wxFD_SAVE)) {
        char* name = Gtk<char* (*)(void*)>("gtk_file_chooser_get_current_name")(chooser);
        if (name) shown.typedName = name;
        free(name);
    }
    void* filter = Gtk<void* (*)(void*)>("gtk_file_chooser_get_filter")(chooser);
    auto test = Gtk<int (*)(void*, const GtkFileFilterInfo*)>("gtk_file_filter_filter");
    shown.offers = [filter, test](const std::string& name) {
        GtkFileFilterInfo info{4, nullptr, nullptr, name.c_str(), nullptr};
        return test(filter, &info) != 0;
    };
    return shown;
}

// GTK's file dialog is no top-level window of wx's list: the hook sees it
// as it is shown.
class FileDialogHook : public wxModalDialogHook {
public:
    FileDialogHook() { Register(); }
    ~FileDialogHook() override { Unregister(); }
    wxFileDialog* shown = nullptr;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) shown = file;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == shown) shown = nullptr;
    }
};

// Looks at the next file dialog once it is shown, then cancels it.
class LookAtFileDialog : public wxTimer {
public:
    explicit LookAtFileDialog(std::function<void(ShownFileDialog&)> look) : m_look(std::move(look)) { Start(50); }
    void Notify() override {
        wxFileDialog* dialog = m_hook.shown;
        if (!dialog || !dialog->IsModal()) return;
        ShownFileDialog shown = Look(*dialog);
        // GTK fills the dialog's folder in once it has shown.
        if (shown.folder.empty() && ++m_waits < 40) return;
        Stop();
        m_look(shown);
        seen = true;
        dialog->EndModal(wxID_CANCEL);
    }
    bool seen = false;

private:
    FileDialogHook m_hook;
    int m_waits = 0;
    std::function<void(ShownFileDialog&)> m_look;
};

// Answers every message box of the program as it shows, keeping its text.
class AnswerBoxes : public wxTimer {
public:
    AnswerBoxes() { Start(50); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
            if (!box || !box->IsModal()) continue;
            texts.push_back(std::string(box->GetMessage().utf8_str()));
            box->EndModal((box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES : wxID_OK);
        }
    }
    std::vector<std::string> texts;
};

}  // namespace

TEST(FileDialogs, FiltersOfferNamesInEitherCaseUnderTheirOwnCaptions) {
    TempDir dir;
    WxUserInterface ui(TallyleafResources());
    struct Case {
        const char* filter;
        const char* extension;
    };
    for (const Case c : {Case{"*.pdf|*.pdf|All Files *.*|*", "pdf"}, Case{"*.lst|*.lst|All Files *.*|*.*", "lst"},
                         Case{"*.csv|*.csv|All Files *.*|*.*", "csv"}, Case{"*.txt|*.txt|All Files *.*|*.*", "txt"},
                         Case{"*.par|*.par|All Files *.*|*.*", "par"}}) {
        SCOPED_TRACE(c.filter);
        std::string ext = c.extension, upper = ext;
        for (char& ch : upper) ch = static_cast<char>(toupper(ch));
        std::string path = dir.Path() + "/";
        LookAtFileDialog look([&](ShownFileDialog& shown) {
            EXPECT_EQ(shown.folder, dir.Path());
            EXPECT_EQ(shown.captions, (std::vector<std::string>{"*." + ext, "All Files *.*"}));
            for (const std::string& name : {"lower." + ext, "UPPER." + upper, "Mixed." + upper.substr(0, 1) + ext.substr(1)})
                EXPECT_TRUE(shown.offers(name)) << name;
            for (const std::string& name : {std::string("other.doc"), ext + ".doc", "lower." + ext + "x"})
                EXPECT_FALSE(shown.offers(name)) << name;
        });
        EXPECT_FALSE(ui.ChooseOpenFile("Open", c.filter, upper, path));
        EXPECT_TRUE(look.seen);
    }
    // A save dialog still names a new file with the filter's plain extension.
    std::string path = dir / "report";
    LookAtFileDialog look([&](ShownFileDialog& shown) { EXPECT_EQ(shown.typedName, "report.csv"); });
    EXPECT_FALSE(ui.ChooseSaveFile("Export Files to CSV file", "*.csv|*.csv|All Files *.*|*.*", "CSV", path));
    EXPECT_TRUE(look.seen);
}

TEST(FileDialogs, OptionsBrowseForTheReaderStartsAmongThePrograms) {
    TempWorkFolder work;
    WxUserInterface ui(TallyleafResources());
    COptionsDlg options;
    LookAtFileDialog* look = nullptr;
    wxTheApp->CallAfter([&] {
        CTemplateDialog* dialog = FindTemplateDialog([](CTemplateDialog& d) { return d.IsModal(); });
        ASSERT_NE(dialog, nullptr);
        look = new LookAtFileDialog([](ShownFileDialog& shown) {
            EXPECT_EQ(shown.folder, "/usr/bin");
            EXPECT_EQ(shown.captions, std::vector<std::string>{"All Files *.*"});
            EXPECT_TRUE(shown.offers("evince"));
        });
        Click(*dialog, ids::IDC_BROWSE_READER);
        Click(*dialog, ids::IDC_OPTIONS_CANCEL);
    });
    options.DoModal(ui);
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->seen);
    delete look;
}

// The default reader names a program of another system: the count says so
// once a run, and the files keep their counts.
TEST_F(MainWindowFixture, ACountWhoseReaderCannotStartSaysSoOnceARun) {
    TempDir dir;
    window->Show();
    core.m_optionsDlg.m_bValidate = 1;
    const std::string reader = core.m_optionsDlg.m_strAcrobatPath;
    core.AddFileRow(dir.Write("a.pdf", pdf_fixtures::TextPdf({{"one"}, {"two"}})), 1);
    core.AddFileRow(dir.Write("b.pdf", pdf_fixtures::TextPdf({{"three"}, {}, {}})), 1);
    const std::string told =
        "The PDF reader program \"" + reader + "\" could not be started, so the files of this count are not validated.";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        AnswerBoxes boxes;
        core.OnCountFilesInList();
        std::vector<std::string> expected = {told, "Done."};
        if (run == 1) expected.insert(expected.begin(), "Previous page count has been run, do you wish to process all again ?");
        EXPECT_EQ(boxes.texts, expected);
        EXPECT_EQ(core.List().GetItemText(0, COL_PAGES), "2");
        EXPECT_EQ(core.List().GetItemText(1, COL_PAGES), "3");
        EXPECT_EQ(core.List().GetItemText(1, COL_STATUS), "Done");
        EXPECT_EQ(core.m_lTotalPages, 5);
    }
}

// A reports folder that does not exist fails every report of every file:
// the count says so in one box, naming the first, and counts on.
TEST_F(MainWindowFixture, AReportsFolderThatDoesNotExistIsToldOnceACount) {
    TempDir dir;
    window->Show();
    COptionsDlg& o = core.m_optionsDlg;
    o.m_bCountWords = 1;
    o.m_bCountColourPages = 1;
    const std::string missing = dir / "no such folder";
    o.m_strWordsReportsPath = o.m_strColourReportPath = o.m_strInventoryPath = missing;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        core.AddFileRow(dir.Write(name, pdf_fixtures::TextPdf({{"one"}, {"two"}})), 1);
    AnswerBoxes boxes;
    core.OnCountFilesInList();
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0].rfind("Unable to open file: " + missing + "/", 0), 0u) << boxes.texts[0];
    EXPECT_EQ(boxes.texts[1], "Done.");
    EXPECT_EQ(core.List().GetItemText(2, COL_PAGES), "2");
}
