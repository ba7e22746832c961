/*
 * Carries the update interval between the registry key, m_strInterval and the dialog's box.
 * Opening the dialog reads the key and shows the result; Save/Exit and Check NOW both store the
 * box's text before they end the dialog with their own result. Reading and storing m_strInterval
 * need no dialog controls, so RunUpdateCheck calls those steps directly.
 */
#include "app/core/update/update_dlg.h"

#include <cctype>
#include <vector>

#include "resources/tallyleaf_ids.h"

namespace {

const char kSettingsKeyPath[] = "SOFTWARE\\Quenmark Software\\Tallyleaf";
const char kCheckIntervalValue[] = "AdvCheckUpdate";

const std::vector<std::string>& IntervalItems()
{
    static const std::vector<std::string> items = {"7 days", "14 days", "30 days", "60 days", "90 days", "Never"};
    return items;
}

bool BeginsWithAnyCase(const std::string& item, const std::string& prefix)
{
    // Keeps item[i] below within the item's length.
    if (prefix.size() > item.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(item[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

int CUpdateDlg::TemplateId() const { return ids::IDD_UPDATE; }

void CUpdateDlg::OnInitDialog(DialogControls& dlg)
{
    dlg.SetListItems(ids::IDC_UPDATE_INTERVAL, IntervalItems());
    LoadInterval(dlg);
}

void CUpdateDlg::OnCommand(DialogControls& dlg, int id)
{
    switch (id) {
    case ids::IDC_SAVE_EXIT: OnSaveExit(dlg); break;
    case ids::IDC_CHECK_NOW: OnCheckNow(dlg); break;
    default: DialogLogic::OnCommand(dlg, id); break;
    }
}

void CUpdateDlg::WriteBox(DialogControls& dlg, const std::string& text)
{
    const std::vector<std::string>& items = IntervalItems();
    // An empty text is a prefix of every item and would select "7 days", so it skips the search
    // and just empties the box. "14 Days" matches "14 days" at index 1 and is shown in the list's
    // spelling.
    if (!text.empty()) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (BeginsWithAnyCase(items[i], text)) {
                dlg.SetListSelection(ids::IDC_UPDATE_INTERVAL, static_cast<int>(i));
                dlg.SetItemText(ids::IDC_UPDATE_INTERVAL, items[i]);
                return;
            }
        }
    }
    dlg.SetItemText(ids::IDC_UPDATE_INTERVAL, text);
}

std::string CUpdateDlg::ReadBox(DialogControls& dlg) { return dlg.GetItemText(ids::IDC_UPDATE_INTERVAL); }

void CUpdateDlg::LoadInterval(DialogControls& dlg)
{
    if (!ReadInterval())
        return;
    WriteBox(dlg, m_strInterval);
}

bool CUpdateDlg::ReadInterval()
{
    if (!m_key.Open(kSettingsKeyPath))
        return false;
    // A missing or empty value leaves m_strInterval as it was, so an interval from an earlier
    // command survives; true tells only that the key was opened.
    m_key.FindValue(kCheckIntervalValue, m_strInterval);
    m_key.Close();
    return true;
}

void CUpdateDlg::StoreIntervalFromControls(DialogControls& dlg)
{
    m_strInterval = ReadBox(dlg);
    StoreInterval();
}

void CUpdateDlg::StoreInterval()
{
    // Create rather than Open, so that the first store can make the missing key.
    if (!m_key.Create(kSettingsKeyPath))
        return;
    m_key.SetString(kCheckIntervalValue, m_strInterval);
    m_key.Close();
}

void CUpdateDlg::OnSaveExit(DialogControls& dlg)
{
    StoreIntervalFromControls(dlg);
    dlg.EndDialog(kSaved);
}

void CUpdateDlg::OnCheckNow(DialogControls& dlg)
{
    // A choice made in the box since the dialog opened, and not saved, is
    // dropped: the check stores the interval it was opened with.
    WriteBox(dlg, m_strInterval);
    StoreIntervalFromControls(dlg);
    dlg.EndDialog(kCheckNow);
}
