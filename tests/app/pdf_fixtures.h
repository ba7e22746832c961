// Small PDF files written by the tests themselves.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace pdf_fixtures {

// A PDF of the given objects (bodies of "n 0 obj ... endobj", numbered from
// 1) with a correct cross-reference table; object 1 is the catalog.
inline std::string BuildPdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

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
    return BuildPdf(objects);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pdf_fixtures
