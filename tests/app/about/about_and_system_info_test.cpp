// System information, the e-mail report, link labels, the About box and the
// splash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/core/about/about_dialogs.h"
#include "app/core/about/email_report.h"
#include "app/core/about/system_info.h"
#include "app/core/command_words.h"
#include "app/core/tallyleaf_core.h"
#include "platform/registry.h"
#include "platform/shell_open.h"
#include "resources/maker_settings.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/fake_opener_path.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_registry.h"

namespace {

// Records what would have been opened and answers as told.
struct RecordingOpener {
    std::vector<std::string> opened;
    // Read at each call, so a test can still set it to false after the opener is installed.
    bool answer = true;
    ShellOpener previous;
    RecordingOpener() {
        // The lambda keeps a pointer to this object, so the object must not be copied or moved
        // while it is installed.
        previous = SetShellOpener([this](const std::string& target) {
            opened.push_back(target);
            return answer;
        });
    }
    // Puts the earlier opener back; otherwise later tests would call into a destroyed object.
    ~RecordingOpener() { SetShellOpener(previous); }
};

// The values include a space, a percent sign, a number sign and an ampersand, so that the address
// test covers the characters that need encoding.
CSystemInfo SampleInfo() {
    CSystemInfo info;
    info.m_strProcessors = "8";
    info.m_strProcessorLevel = "Pentium (Pro/II/III/IIII)";
    info.m_strCpuManufacturer = "GenuineIntel";
    info.m_strCpuSpeed = "2400 MHz";
    info.m_strMemoryLoad = "45%";
    info.m_strTotalPhysical = "523760 KB";
    info.m_strAvailablePhysical = "1024 KB";
    info.m_strTotalVirtual = "2097024 KB";
    info.m_strOperatingSystem = "Debian GNU/Linux";
    info.m_strOsVersion = "12";
    info.m_strServicePack = "6.1.0-18-amd64";
    info.m_strBuild = "#1 SMP Debian & co";
    return info;
}

}  // namespace

// Compares the complete address, so the order of labels and the blank lines count too. In values a
// space becomes %20, % becomes %25, # becomes %23 and & becomes %26; a bare & would end the body
// and a bare # would start a fragment. Spaces in the labels themselves stay as they are.
TEST(EmailReport, AddressHoldsEveryLabelWithEncodedValues) {
    EXPECT_EQ(BuildEmailReportAddress(SampleInfo(), "help@example.org"),
              "mailto:help@example.org?subject=Tallyleaf&body=%0d%0d%0d%0d-----------------------------------%0d"
              "%0dTallyleaf%0d%0dProduct Version : 4.01%0d%0d"
              "Processors : 8%0dProcessor Level : Pentium%20(Pro/II/III/IIII)%0dCPU Manufacturer : GenuineIntel%0d"
              "CPU Speed : 2400%20MHz%0d%0d"
              "Application Memory Used : 45%25%0dTotal Physical Memory : 523760%20KB%0d"
              "Physical Memory Available : 1024%20KB%0dTotal Virtual Memory : 2097024%20KB%0d%0d"
              "Operating System : Debian%20GNU/Linux%0dOS Version : 12%0dService Pack : 6.1.0-18-amd64%0d"
              "Build : %231%20SMP%20Debian%20%26%20co%0d");
    // Empty values still give their labels.
    std::string empty = BuildEmailReportAddress(CSystemInfo{}, "x@y");
    for (const char* label : {"Processors : %0d", "CPU Speed : %0d", "Build : %0d"})
        EXPECT_NE(empty.find(label), std::string::npos) << label;
}

TEST(SystemInfo, TextsFromTheMachinesFiles) {
    // 536330240 / 1024 = 523760.
    EXPECT_EQ(CSystemInfo::KilobyteText(536330240), "523760 KB");
    EXPECT_EQ(CSystemInfo::KilobyteText(5ull << 40), "5368709120 KB");  // no 32-bit wrap
    // The name depends on both machine and family: family 6 has a name on x86_64 but none on
    // aarch64, and an unknown family such as 25 gives an empty text.
    EXPECT_EQ(CSystemInfo::ProcessorLevelName("i686", 5), "Pentium");
    EXPECT_EQ(CSystemInfo::ProcessorLevelName("x86_64", 6), "Pentium (Pro/II/III/IIII)");
    EXPECT_EQ(CSystemInfo::ProcessorLevelName("x86_64", 25), "");
    EXPECT_EQ(CSystemInfo::ProcessorLevelName("aarch64", 6), "");

    TempDir dir;
    CSystemInfo info;
    // Two processors with different vendors: the first one has to win. The speed of 2394.454 is
    // expected as 2394 MHz.
    info.m_cpuInfoPath = dir.Write("cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\n"
                                              "cpu MHz\t\t: 2394.454\nprocessor\t: 1\nvendor_id\t: Other\n");
    // The load comes from MemAvailable, not MemFree: (1000000 - 550000) / 1000000 = 45%, whereas
    // 10 kB free would give almost 100%.
    info.m_memInfoPath = dir.Write("meminfo", "MemTotal:        1000000 kB\nMemFree:  10 kB\nMemAvailable:     550000 kB\n");
    // NAME is expected, not the longer PRETTY_NAME, and without its quotes.
    info.m_osReleasePath = dir.Write("os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                                   "VERSION_ID=\"12\"\n");
    ASSERT_TRUE(info.Collect());
    EXPECT_EQ(info.m_strCpuManufacturer, "GenuineIntel");
    EXPECT_EQ(info.m_strCpuSpeed, "2394 MHz");
    EXPECT_EQ(info.m_strMemoryLoad, "45%");
    EXPECT_EQ(info.m_strTotalPhysical, "1000000 KB");
    EXPECT_EQ(info.m_strAvailablePhysical, "550000 KB");
    EXPECT_EQ(info.m_strOperatingSystem, "Debian GNU/Linux");
    EXPECT_EQ(info.m_strOsVersion, "12");
    // None of the three prepared files holds this value, so the test can only ask that it is not
    // empty.
    EXPECT_FALSE(info.m_strServicePack.empty());
    EXPECT_TRUE(CSystemInfo::IsXpOrLater());
}

TEST(ShellOpening, AnAddressWithoutOpenerGoesToTheRegisteredBrowserAsOneArgument) {
    TempRegistry registry;
    // Writes a key's default value, which is the one with a null name. The size includes the
    // closing zero, as REG_SZ expects.
    auto setDefault = [](const std::string& key, const std::string& value) {
        win32::HKEY k = nullptr;
        ASSERT_EQ(win32::RegCreateKeyEx(win32::HKEY_CLASSES_ROOT, key.c_str(), win32::KEY_ALL_ACCESS, &k), 0);
        win32::RegSetValueEx(k, nullptr, win32::REG_SZ, value.c_str(), static_cast<win32::DWORD>(value.size() + 1));
        win32::RegCloseKey(k);
    };
    // Holds characters that a shell would act on, and spaces that would split it. It has to arrive
    // unchanged as a single argument.
    const std::string address = "https://example.org/?a=1&b=$x; rm -rf /";
    EXPECT_TRUE(RegisteredBrowserCommand(address).empty());
    // The lookup takes two steps: .htm names a class, and that class holds the open command.
    setDefault(".htm", "webfile");
    struct Case {
        const char* command;
        std::vector<std::string> argv;
    } cases[] = {
        {"\"/opt/my browser/run\" -new \"%1\" -extra", {"/opt/my browser/run", "-new", address}},
        {"/usr/bin/browser %1", {"/usr/bin/browser", address}},
        {"/usr/bin/browser --open", {"/usr/bin/browser", "--open", address}},
    };
    // The cases cover a quoted program path with a space, where what follows %1 is dropped, a bare
    // %1, and a command without %1, where the address is added at the end.
    for (const Case& c : cases) {
        setDefault("webfile\\shell\\open\\command", c.command);
        EXPECT_EQ(RegisteredBrowserCommand(address), c.argv) << c.command;
    }

    // When no xdg-open is there, the registered browser gets the address.
    FakeOpenerPath noOpener("");
    TempDir dir;
    // The script writes to a temporary name and renames it afterwards, so the loop below cannot
    // see a half-written file. It sets its own PATH to find dirname and mv whatever the test's
    // PATH is.
    const std::string script = dir.Write("browser.sh", "PATH=/usr/bin:/bin\n"
                                                       "printf '%s' \"$1\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                                                       "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n");
    setDefault("webfile\\shell\\open\\command", "/bin/sh \"" + script + "\" \"%1\"");
    EXPECT_EQ(ShellOpening(address).Wait().kind, OpenOutcome::Opened);
    // Opened does not mean the script has finished, so the test waits for its file, at most 1000
    // times 20 ms, or about 20 seconds.
    for (int i = 0; i < 1000 && !std::filesystem::exists(dir / "opened"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(TempDir::ReadFile(dir / "opened"), address);
    // A file is no address: no browser gets it.
    EXPECT_EQ(ShellOpening("/tmp/a.pdf").Wait().kind, OpenOutcome::Missing);
    // A registered browser that does not exist counts the same as having none.
    setDefault("webfile\\shell\\open\\command", "/nonexistent/browser %1");
    EXPECT_EQ(ShellOpening(address).Wait().kind, OpenOutcome::Missing);
}

class SplashTest : public ::testing::Test {
protected:
    // Declared before core because core is constructed with it.
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    void Start(std::vector<const char*> words) {
        // The command words have to be set first, since OnInitDialog acts on them.
        InitCommandWords(static_cast<int>(words.size()), words.data());
        core.OnInitDialog();
    }
    // The command words are shared by the whole process, so they are reset here; otherwise -q from
    // one test would still apply in the next.
    ~SplashTest() override {
        const char* none[] = {"tallyleaf"};
        InitCommandWords(1, none);
    }
};

TEST_F(SplashTest, ShownOnceWhenTheWindowWaits) {
    Start({"tallyleaf"});
    ASSERT_TRUE(core.SplashArmed());
    core.OnTimer(2);  // another timer shows nothing
    EXPECT_TRUE(ui.dialogsRun.empty());
    // The timer fires twice, but the list of dialogs must hold the splash only once.
    core.OnTimer(1);
    core.OnTimer(1);
    EXPECT_EQ(ui.dialogsRun, std::vector<int>{ids::IDD_SPLASH});
}

TEST_F(SplashTest, NotWithTheSettingNorInAnUnattendedRun) {
    // Whatever the settings file said, the arming follows SPLASH.
    Start({"tallyleaf"});
    // Compared with the loaded setting instead of a fixed value, so the test passes whichever way
    // the setting stands.
    EXPECT_EQ(core.SplashArmed(), core.m_optionsDlg.m_bNoSplash == 0);

    ScriptedUserInterface ui2;
    CTallyleafCore quitting(ui2);
    const char* words[] = {"tallyleaf", "-q"};
    // With -q the run ends inside OnInitDialog, so no splash may be armed.
    InitCommandWords(2, words);
    quitting.OnInitDialog();
    EXPECT_TRUE(quitting.HasEnded());
    EXPECT_FALSE(quitting.SplashArmed());
}

TEST(SplashDialog, ClosesByItsTimerOrByEnterAndEscape) {
    CSplashDlg splash;
    ScriptedDialog byTimer(splash);
    splash.OnInitDialog(byTimer);
    // Closing by the timer counts as OK, while Escape below gives IDCANCEL.
    splash.OnTimer(byTimer, 1);
    EXPECT_TRUE(byTimer.Ended());
    EXPECT_EQ(byTimer.Result(), IDOK);

    ScriptedDialog byEscape(splash);
    byEscape.PressEscape();
    EXPECT_EQ(byEscape.Result(), IDCANCEL);
}

TEST(AboutDialog, RunsFromTheHelpMenu) {
    ScriptedUserInterface ui;
    CTallyleafCore core(ui);
    // The scripted interface records the dialog's id instead of showing a window.
    EXPECT_TRUE(core.ExecuteCommand(ids::ID_SYSCOMMAND_ABOUT));
    EXPECT_EQ(ui.dialogsRun, std::vector<int>{ids::IDD_ABOUTBOX});
}

TEST(HelpCommands, WebsiteAndEmailOpenTheirAddresses) {
    TempRegistry registry;
    RecordingOpener opener;
    ScriptedUserInterface ui;
    CTallyleafCore core(ui);
    // The order of these three calls fixes the indexes checked below.
    core.ExecuteCommand(ids::ID_WEBSITE);
    core.ExecuteCommand(ids::ID_EMAIL_REPORT);
    core.ExecuteCommand(ids::ID_HTML_HELP);
    ASSERT_EQ(opener.opened.size(), 3u);
    // rfind with position 0 tests whether the text starts with the prefix. Only the prefix is
    // checked because the address itself is a build setting.
    EXPECT_EQ(opener.opened[0].rfind("http", 0), 0u);
    EXPECT_EQ(opener.opened[1].rfind("mailto:", 0), 0u);
    EXPECT_EQ(opener.opened[2], "Tallyleaf.chm");
}

// Where nothing opens (no xdg-open on a plain desktop), every command that
// opens something says which file or address it could not open.
TEST(HelpCommands, WhatCouldNotBeOpenedIsNamed) {
    TempRegistry registry;
    TempDir dir;
    RecordingOpener opener;
    opener.answer = false;
    ScriptedUserInterface ui;
    CTallyleafCore core(ui);
    const std::string reports = dir.Path();
    TempDir::WriteFile(reports + "/notext_report.txt", "/a.pdf,2\r\n");
    // These settings, the report file and the highlighted row give the last two commands something
    // to open, so that a failure can only come from the opener.
    core.m_optionsDlg.m_bCountWords = 1;
    core.m_optionsDlg.m_strWordsReportsPath = reports;
    core.AddFileRow("/tmp/some scan.pdf", 1);
    core.List().SetHighlighted(0, true);

    // The line break after the e-mail address proves that the message stops there and leaves out
    // the subject and body.
    struct Case {
        int command;
        std::string named;
    } cases[] = {{ids::ID_WEBSITE, "http"},
                 {ids::ID_EMAIL_REPORT, std::string("mailto:") + kSupportEmailAddress + "\n"},
                 {ids::ID_HTML_HELP, "Tallyleaf.chm"},
                 {ids::ID_OPEN_HIGHLIGHTED, "/tmp/some scan.pdf"},
                 {ids::ID_OPEN_NO_TEXT_SUMMARY, reports + "/notext_report.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Cleared each time, so the count of one applies to this command alone.
        ui.messages.clear();
        core.ExecuteCommand(c.command);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("Unable to open"), std::string::npos) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.named), std::string::npos) << ui.messages[0].text;
        // Named as a person reads it: the e-mail's address without its
        // escaped body, a file by its path.
        EXPECT_EQ(ui.messages[0].text.find('%'), std::string::npos) << ui.messages[0].text;
    }
}
