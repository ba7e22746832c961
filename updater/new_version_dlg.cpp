/*
 * Shows the offer's two texts over the tiled background and turns the buttons into the answer
 * codes that the update check acts on; unknown ids leave it open.
 */
#include "updater/new_version_dlg.h"

#include "updater/updater_dlg.h"
#include "updater/updater_ids.h"

using namespace updater_ids;

CNewVersionDlg::CNewVersionDlg(const std::string& text, const std::string& question)
    : CBackgroundDialog(IDD_NEW_VERSION), m_strText(text), m_strQuestion(question)
{
    SwallowEnterAndEscape();
    SetItemText(IDC_OFFER_TEXT, m_strText);
    SetItemText(IDC_QUESTION, m_strQuestion);
    LoadBackground(IDB_BACKGROUND);
}

void CNewVersionDlg::OnCommand(int id)
{
    switch (id) {
    case 1: EndWith(kAnswerUpdate); break;
    case IDC_NEVER: EndWith(kAnswerNever); break;
    case IDC_NOT_NOW:
    case 2: EndWith(kAnswerNotNow); break;
    default: break;
    }
}

// Differs from the base's result 2, so that closing isn't taken for Not now.
void CNewVersionDlg::OnCloseWindow(wxCloseEvent&) { EndWith(kAnswerClosed); }
