// The text report of the rows in use: page count and file name in fixed
// columns, CR LF lines.
#include <string>

#include "app/core/report/report_writer.h"
#include "app/core/tallyleaf_core.h"

namespace {

// "%-10s%-60s": each field padded with blanks, a longer text written whole.
std::string TextLine(const std::string& pages, const std::string& name) {
    std::string line = pages;
    if (line.size() < 10) line.resize(10, ' ');
    line += name;
    if (name.size() < 60) line.resize(line.size() + 60 - name.size(), ' ');
    return line + "\r\n";
}

std::string TextHeader() { return TextLine("Pages", "Filename"); }

void TextBody(const CFileListModel& list, std::string& rows, std::string& totals) {
    long long pages = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetItemText(i, COL_USE) != "Yes") continue;
        rows += TextLine(list.GetItemText(i, COL_PAGES), list.GetItemText(i, COL_FILENAME));
        pages = SaturatingAdd(pages, list.GetItemNumber(i, COL_PAGES));
    }
    // An empty line, then the sum followed by a blank padded to 60.
    totals = "\r\n" + std::to_string(pages) + std::string(60, ' ') + "\r\n";
}

const ReportLayout kTextLayout = {"Text Report", "Export TXT Report", "Do you want to open file now in notepad ?",
                                  TextHeader, TextBody};

}  // namespace

bool CTallyleafCore::WriteTextReport(const std::string& path) {
    return WriteReport(m_ui, m_fileList, path, m_bTextFromCommandLine, kTextLayout);
}
