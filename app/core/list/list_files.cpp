// Loading, appending and saving list files.
#include "app/core/list/list_file_format.h"
#include "app/core/tallyleaf_core.h"
#include "platform/whole_file.h"

namespace {
const char kListFilter[] = "*.lst|*.lst|All Files *.*|*.*";
const char kListExtension[] = "LST";
}  // namespace

void CTallyleafCore::UpdateTitle() { m_ui.SetTitle("Tallyleaf v4.01  [" + m_strListFile + "]"); }

bool CTallyleafCore::ReadListFile(const std::string& fileName) {
    m_strListFile = fileName;
    UpdateTitle();  // the name shows even when the file cannot be read
    std::vector<ListFileEntry> entries;
    if (!ReadListFileEntries(fileName, entries)) {
        m_ui.MessageBox(fileName, "Can't read list file.", MB_OK);
        return false;
    }
    LongOperation op(*this);
    m_fileList.Reserve(static_cast<size_t>(m_fileList.GetItemCount()) + entries.size());
    for (const ListFileEntry& entry : entries) {
        if (ExitRequested()) break;
        AddFileRow(entry.path, entry.use ? 1 : 0);
    }
    m_ui.UpdateMainWindow();
    return true;
}

void CTallyleafCore::AppendListFileChosen(bool clearFirst) {
    std::string fileName;
    if (!m_ui.ChooseOpenFile("Open List File", kListFilter, kListExtension, fileName) || fileName.empty()) return;
    // Only now that a file was chosen may the list go.
    if (clearFirst) m_fileList.DeleteAllItems();  // the totals stay
    ReadListFile(fileName);
}

void CTallyleafCore::OnLoadFileList() { AppendListFileChosen(true); }
void CTallyleafCore::OnAppendFileList() { AppendListFileChosen(false); }

void CTallyleafCore::SaveListFile() {
    std::vector<ListFileEntry> entries;
    std::string leftOut;
    for (int row = 0; row < m_fileList.GetItemCount(); ++row) {
        entries.push_back({m_fileList.GetItemText(row, COL_FILENAME), m_fileList.GetItemText(row, COL_USE) != "No"});
        if (!ListFileCanHold(entries.back().path)) leftOut += "\n" + entries.back().path;
    }
    // Such a name would come back as other rows, so it is not written.
    if (!leftOut.empty())
        m_ui.MessageBox("File names with a line break cannot be kept in a list file; left out:" + leftOut,
                        m_strListFile, MB_OK | MB_ICONWARNING);
    // Written whole or not at all; a failure is said so, never "Saved OK".
    if (platform::ReplaceFileContents(m_strListFile, FormatListFile(entries)) != 0) {
        m_ui.MessageBox(m_strListFile, "Can't write to lst file.", MB_OK);
        return;
    }
    UpdateTitle();
    m_ui.MessageBox(m_strListFile, "List File Saved OK", MB_OK);
}

void CTallyleafCore::OnSaveFileList() {
    if (m_fileList.GetItemCount() == 0) {
        m_ui.MessageBox("No Files to Save", "Save Error!", MB_OK);
        return;
    }
    if (m_strListFile.empty()) m_strListFile = "default.lst";
    SaveListFile();
}

void CTallyleafCore::OnSaveFileListAs() {
    if (m_fileList.GetItemCount() == 0) {
        m_ui.MessageBox("No Files to Save", "Save Error!", MB_OK);
        return;
    }
    std::string fileName;
    if (!m_ui.ChooseSaveFile("Save List File", kListFilter, kListExtension, fileName) || fileName.empty()) return;
    m_strListFile = fileName;
    UpdateTitle();
    SaveListFile();
}
