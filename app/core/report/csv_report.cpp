// The CSV report of the rows in use: thirteen quoted columns, CR LF lines.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/core/count/csv_field.h"
#include "app/core/report/report_writer.h"
#include "app/core/tallyleaf_core.h"

namespace {

// The words list is the one cell the report cuts, as it always has; the cut
// never splits a UTF-8 sequence.
constexpr std::size_t kWordsListLimit = 254;

std::string CutWordsList(const std::string& text) {
    if (text.size() <= kWordsListLimit) return text;
    std::size_t cut = kWordsListLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// Quotes inside a field are doubled, so that every reader of CSV gets the
// cell back whole. The line is added to the end of `out`: a report of many
// rows is written into one string, not a string a field.
template <typename Fields>
void AppendCsvLine(std::string& out, const Fields& fields) {
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) out += ',';
        first = false;
        AppendQuotedCsvField(out, field);
    }
    out += "\r\n";
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    AppendCsvLine(line, fields);
    return line;
}

std::string CsvHeader() {
    return CsvLine({"Filename", "File Bytes", "Created Time", "Modified Time", "Pages", "Color Pages",
                    "Gray BW Pages", "Words", "Characters", "Words On Every Page", "No Text Pages", "Words List",
                    "Status"});
}

void CsvBody(const CFileListModel& list, std::string& rows, std::string& totals) {
    long long pages = 0, colour = 0, gray = 0, words = 0, characters = 0, noText = 0, everyPage = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetItemText(i, COL_USE) != "Yes") continue;
        auto text = [&](int column) -> const std::string& { return list.GetItemText(i, column); };
        static const std::string kOk = "OK";
        const std::string wordsList = CutWordsList(text(COL_WORDS_LIST));
        const std::string& status = text(COL_STATUS) == "Done" ? kOk : text(COL_STATUS);
        AppendCsvLine(rows, std::initializer_list<std::reference_wrapper<const std::string>> {
                                text(COL_FILENAME), text(COL_FILESIZE), text(COL_CREATED), text(COL_MODIFIED),
                                text(COL_PAGES), text(COL_COLOUR_PAGES), text(COL_GRAY_PAGES), text(COL_WORDS),
                                text(COL_CHARACTERS), text(COL_WORDS_ON_EVERY_PAGE), text(COL_NO_TEXT_PAGES),
                                wordsList, status});
        pages = SaturatingAdd(pages, list.GetItemNumber(i, COL_PAGES));
        colour = SaturatingAdd(colour, list.GetItemNumber(i, COL_COLOUR_PAGES));
        gray = SaturatingAdd(gray, list.GetItemNumber(i, COL_GRAY_PAGES));
        words = SaturatingAdd(words, list.GetItemNumber(i, COL_WORDS));
        characters = SaturatingAdd(characters, list.GetItemNumber(i, COL_CHARACTERS));
        noText = SaturatingAdd(noText, list.GetItemNumber(i, COL_NO_TEXT_PAGES));
        if (text(COL_WORDS_ON_EVERY_PAGE) == "Yes") ++everyPage;
    }
    using std::to_string;
    totals = CsvLine({"", "", "", "", to_string(pages), to_string(colour), to_string(gray), to_string(words),
                      to_string(characters), to_string(everyPage), to_string(noText), "", ""});
}

const ReportLayout kCsvLayout = {"CSV Report", "Export CSV Report", "Do you want to open file now in excel ?",
                                 CsvHeader, CsvBody};

}  // namespace

bool CTallyleafCore::WriteCsvReport(const std::string& path) {
    return WriteReport(m_ui, m_fileList, path, m_bCsvFromCommandLine, kCsvLayout);
}
