// The Updater's windows under Xvfb: the tiled background, the offer
// dialog's answers, the status window on a broken page, and the export as
// a program with windows calls it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <ctime>
#include <functional>

#include "app/core/update/updater_library.h"
#include "tests/updater/check_rig.h"
#include "updater/new_version_dlg.h"
#include "updater/updater_ids.h"
#include "updater/updater_window.h"
#include "updater/version_text.h"

namespace {

// Drives the wxWidgets dialogs without a user: events are built by hand and sent to the dialog,
// and a timer acts once the modal loop runs, which lets ShowModal or Run return. The tests compare
// painted pixels with the tile, a dialog's result with the way it was closed, and the status
// window's visibility with how the check ended. The last test calls the export of the loaded
// library and reads its effects from the registry.
void Click(wxDialog& dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&dialog);
    dialog.ProcessWindowEvent(click);
}

void PressKey(wxDialog& dialog, int key)
{
    // The char hook event reaches a dialog before ordinary key handling and is where wxDialog acts
    // on Enter and Escape, so this is the event that a dialog ignoring those keys has to stop.
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = key;
    press.SetEventObject(&dialog);
    dialog.ProcessWindowEvent(press);
}

// Acts in a dialog once its modal loop runs (events let through before
// that, as during a check, do not count).
class WhenModal {
public:
    // Must be built before ShowModal or Run, because those calls do not return until the action
    // has closed the dialog, and must stay alive until they do.
    WhenModal(wxDialog& dialog, std::function<void()> act) : m_dialog(dialog), m_act(std::move(act))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // The timer keeps running, so the next tick asks again.
            if (!m_dialog.IsModal())
                return;
            // Stopped before acting: an action that processes events could otherwise be started a
            // second time by the next tick.
            m_timer.Stop();
            m_act();
        });
        m_timer.Start(20);
    }

private:
    // Held by reference, so the dialog has to be declared first and outlive this object.
    wxDialog& m_dialog;
    std::function<void()> m_act;
    wxTimer m_timer;
};

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace

TEST(UpdaterWindows, BackgroundTilesFromTheOriginAndIsCutByTheArea)
{
    CBackgroundBitmap background;
    EXPECT_EQ(background.LoadBackground(updater_ids::IDB_BACKGROUND), 1);
    ASSERT_TRUE(background.HasBackground());

    // 1000 pixels need two columns, at 0 and 800, and 500 pixels fit in one row. Tiles start
    // inside the area and may reach beyond it.
    EXPECT_EQ(CBackgroundBitmap::TileOrigins(wxSize(1000, 500), wxSize(800, 800)),
              (std::vector<wxPoint>{wxPoint(0, 0), wxPoint(800, 0)}));
    // 1600 is exactly two columns and adds no third, but the one pixel beyond 800 in height needs
    // a second row: 2 x 2 = 4.
    EXPECT_EQ(CBackgroundBitmap::TileOrigins(wxSize(1600, 801), wxSize(800, 800)).size(), 4u);
    EXPECT_TRUE(CBackgroundBitmap::TileOrigins(wxSize(0, 500), wxSize(800, 800)).empty());

    wxBitmap target(1000, 500);
    {
        // The inner block ends the device context before the bitmap is converted, since a bitmap
        // should not be read while it is selected into one.
        wxMemoryDC dc(target);
        // Red shows up wherever the tiles fail to cover the area.
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        EXPECT_EQ(background.TileBackground(dc, wxRect(0, 0, 1000, 500)), 1);
    }
    wxImage drawn = target.ConvertToImage();
    wxImage tile = LoadUpdaterBitmap(updater_ids::IDB_BACKGROUND).ConvertToImage();
    ASSERT_EQ(tile.GetWidth(), 800);
    ASSERT_EQ(tile.GetHeight(), 800);
    // The points take in the corners of the first tile's visible part and the seam: x = 800 must
    // match the tile's column 0, and x = 999 its column 199. All rows lie below 800, so y needs no
    // remainder.
    for (wxPoint at : {wxPoint(0, 0), wxPoint(799, 499), wxPoint(800, 0), wxPoint(999, 250), wxPoint(450, 123)})
        EXPECT_EQ(PixelAt(drawn, at.x, at.y), PixelAt(tile, at.x % 800, at.y)) << at.x << "," << at.y;

    // Id 0 removes the background and counts as success, unlike the unknown id below, which
    // returns 0.
    EXPECT_EQ(background.LoadBackground(0), 1);
    EXPECT_FALSE(background.HasBackground());
    wxMemoryDC dc(target);
    // With no background nothing is painted, and the 0 tells the caller so.
    EXPECT_EQ(background.TileBackground(dc, wxRect(0, 0, 10, 10)), 0);
    EXPECT_EQ(background.LoadBackground(4242), 0);
}

TEST(UpdaterWindows, OfferDialogAnswersAndIgnoresEnterAndEscape)
{
    // Not now and Cancel share the answer 2, while closing by the title bar gives 0, so a caller
    // can tell the two apart.
    struct AnswerCase {
        const char* name;
        std::function<void(CNewVersionDlg&)> act;
        int result;
    } cases[] = {
        {"Update", [](CNewVersionDlg& d) { Click(d, 1); }, 1},
        {"Never", [](CNewVersionDlg& d) { Click(d, updater_ids::IDC_NEVER); }, 99},
        {"Not now", [](CNewVersionDlg& d) { Click(d, updater_ids::IDC_NOT_NOW); }, 2},
        {"Cancel", [](CNewVersionDlg& d) { Click(d, 2); }, 2},
        {"title bar", [](CNewVersionDlg& d) { d.Close(); }, 0},
        {"Enter and Esc, then Never",
         [](CNewVersionDlg& d) {
             PressKey(d, WXK_RETURN);
             PressKey(d, WXK_ESCAPE);
             // Checked between the keys and the click: the later 99 alone would not show clearly
             // that the keys had left the dialog running.
             EXPECT_TRUE(d.IsModal());
             Click(d, updater_ids::IDC_NEVER);
         },
         99},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNewVersionDlg offer("A new version of Tallyleaf has been found on quenmark.example",
                             "Do you want to goto the download page now?");
        EXPECT_EQ(offer.GetItemText(updater_ids::IDC_OFFER_TEXT),
                  "A new version of Tallyleaf has been found on quenmark.example");
        EXPECT_TRUE(offer.HasBackground());
        WhenModal acting(offer, [&] { c.act(offer); });
        EXPECT_EQ(offer.ShowModal(), c.result);
    }
}

TEST(UpdaterWindows, AboutDialogKeepsTheUsualBackground)
{
    CUpdaterAboutDlg about;
    EXPECT_FALSE(about.HasBackground());
    WhenModal acting(about, [&] { Click(about, 1); });
    EXPECT_EQ(about.ShowModal(), 1);
}

namespace {

// The real status window, with message boxes recorded instead of shown.
struct QuietUpdaterWindow : CUpdaterWindow {
    std::vector<std::string> messages;
    // A box on the screen would wait for a user and hold up the test.
    void MessageBox(const std::string& text, MessageIcon) override { messages.push_back(text); }
};

}  // namespace

TEST(UpdaterWindows, StatusWindowStaysHiddenUnlessAPageBreaksOffThenClosingGivesTwo)
{
    CheckRig rig;
    // With no stored time, a check that the user did not ask for would end as a first run and
    // fetch no page.
    StoreValue(kScheduleKey, "AdvLastUpdateCheck", "1000");
    rig.ServeVersions("4.01", "4.01");
    {
        QuietUpdaterWindow window;
        UpdaterServices services{rig.clock, rig.probe, rig.opener, window, QuickLimits()};
        CUpdaterDlg check(services);
        rig.Describe(check, 0, 1);
        EXPECT_EQ(window.Run(check), 0);
        EXPECT_FALSE(window.IsShown());
        // The fields are filled in although the window is never put on the screen.
        EXPECT_EQ(window.GetItemText(updater_ids::IDC_MAKER_VERSION), "4.01");
    }

    ServerScript broken;
    // Promises 100000 bytes, sends 40000 and then resets the connection. The pause gives the
    // client time to read what was sent, since a reset can throw away data still waiting.
    broken.Write("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(40000, 'x')).Pause(300).Reset();
    rig.server.Set("/tallyleaf/index.html", broken);
    QuietUpdaterWindow window;
    UpdaterServices services{rig.clock, rig.probe, rig.opener, window, QuickLimits()};
    CUpdaterDlg check(services);
    rig.Describe(check, 1, 0);
    // Noted while the window is open, because after Run returns it can no longer be seen whether
    // it was shown.
    bool shownWithTexts = false;
    WhenModal acting(window, [&] {
        shownWithTexts = window.IsShown() && window.GetItemText(updater_ids::IDC_PRODUCT_NAME) == "Tallyleaf" &&
                         window.GetItemText(updater_ids::IDC_STATUS) == "Found version: 0.00";
        // Neither key may end the window; the Close that follows is what gives 2.
        PressKey(window, WXK_ESCAPE);
        PressKey(window, WXK_RETURN);
        window.Close();
    });
    EXPECT_EQ(window.Run(check), 2);
    EXPECT_TRUE(shownWithTexts);
    EXPECT_EQ(window.messages.size(), 1u);
}

TEST(UpdaterWindows, ExportLoadedBesideTheProgramRunsInTheHostsApplication)
{
    TempRegistry registry;
    CUpdaterLibrary library;
    library.Load();
    ASSERT_TRUE(library.m_bLoaded);
    CUpdaterLibrary::UpdateFunction update = library.m_pfnUpdate;
    // The calls below end before a page would be fetched, so no server has to listen at this
    // address.
    const char* page = "http://127.0.0.1:9/tallyleaf/index.html";

    StoreValue(kScheduleKey, "AdvCheckUpdate", "14 days");
    // Taken after the interval is stored, so that the comparison covers just what the two calls
    // with an empty name do.
    const std::string before = registry.Text();
    EXPECT_EQ(update("", "4.01", "Tallyleaf", page, page, page, 0, 1), 0);
    EXPECT_EQ(update("Tallyleaf", "4.01", "", page, page, page, 0, 1), 0);
    EXPECT_EQ(registry.Text(), before);

    // A first run that the user did not ask for only records its time.
    const std::time_t started = std::time(nullptr);
    EXPECT_EQ(update("Tallyleaf", "4.01", "Tallyleaf", page, page, page, 0, 0), 0);
    const std::int64_t recorded = ParseWholeNumber(StoredValue(kScheduleKey, "AdvLastUpdateCheck"));
    // The library reads the system's time, not a fake clock, so the recorded time is held between
    // a reading before the call and one after it.
    EXPECT_GE(recorded, started);
    EXPECT_LE(recorded, std::time(nullptr));
    // The next one is not due for 14 days and changes nothing.
    const std::string afterFirst = registry.Text();
    EXPECT_EQ(update("Tallyleaf", "4.01", "Tallyleaf", page, page, page, 0, 0), 0);
    EXPECT_EQ(registry.Text(), afterFirst);
}
