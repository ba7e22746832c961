// Settings: the options below, their "setup.ini" (setup_ini.cpp) and the
// Options dialog (options_dialog.cpp) that edits them.

// The program's settings, kept in "setup.ini" in the current folder, and
// the Options dialog that edits them.
#pragma once

#include <string>

class UserInterface;

class COptionsDlg {
public:
    std::string m_strDosScript;
    int m_bValidate = 0;
    // What existing "setup.ini" files hold; the Browse button offers the
    // programs of this system.
    std::string m_strAcrobatPath = "C:\\Program Files\\Adobe\\Acrobat 7.0\\Reader\\AcroRd32.exe";
    int m_bAutoRemove = 0;
    int m_bAutoClearBulk = 0;
    int m_bCountWords = 0;
    std::string m_strWordsReportsPath;
    int m_bNoSplash = 0;
    int m_nThresholdWords = 0;
    int m_nCountNPages = 0;
    int m_bKeywords = 0;
    int m_bCountSpaces = 0;
    std::string m_strInventoryPath;
    int m_bFilter = 0;
    int m_bCountColourPages = 0;
    std::string m_strColourReportPath;

    // Reads "setup.ini"; 0 when it was read, -2 when it cannot be opened.
    int LoadSettings();
    // Writes "setup.ini" whole; 0 when it was written, -2 (after telling
    // the user) when it was not.
    int SaveSettings(UserInterface& ui);

    // Shows the Options dialog: 1 from Save/Exit or Enter, 0 from Cancel,
    // 2 from Esc or the close box.
    int DoModal(UserInterface& ui);
};
