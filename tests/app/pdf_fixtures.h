// Small PDF files written by the tests themselves.
#pragma once

#include <string>
#include <vector>

#include "tests/support/classic_pdf.h"

namespace pdf_fixtures {

inline std::string Stream(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page per entry, each showing its lines of text (an empty entry makes
// a page without text). pagesCount replaces the page tree's /Count.
inline std::string TextPdf(const std::vector<std::vector<std::string>>& pages, const std::string& pagesCount = "") {
    const size_t n = pages.size();
    // 1 catalog, 2 pages, 3 font, then per page: page, contents.
    std::vector<std::string> objects(3 + 2 * n);
    std::string kids;
    for (size_t i = 0; i < n; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [ " + kids + "] /Count " +
                 (pagesCount.empty() ? std::to_string(n) : pagesCount) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    for (size_t i = 0; i < n; ++i) {
        std::string content;
        int y = 720;
        for (const std::string& line : pages[i]) {
            content += "BT /F1 12 Tf 72 " + std::to_string(y) + " Td (" + line + ") Tj ET\n";
            y -= 20;
        }
        objects[3 + 2 * i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
                             ">> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>";
        objects[4 + 2 * i] = Stream(content);
    }
    return ClassicPdf(objects);
}

// Pages that each take Poppler a while to draw: many lines of text, one
// content stream shared by every page, so that the file stays small.
inline std::string SlowPdf(int pages, int linesPerPage = 3000) {
    std::string content;
    for (int line = 0; line < linesPerPage; ++line)
        content += "BT /F1 6 Tf 10 " + std::to_string(20 + line % 700) + " Td (lorem ipsum dolor sit amet) Tj ET\n";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", Stream(content)};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents 4 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages) + " >>";
    return ClassicPdf(objects);
}

}  // namespace pdf_fixtures
