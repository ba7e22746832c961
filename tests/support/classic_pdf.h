#pragma once
// Small PDF files written byte by byte: numbered objects and a classic
// cross-reference table that gives each one's offset.
#include <cstdio>
#include <string>
#include <vector>

inline const std::string kClassicPdfHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

// Object i + 1 is objects[i] (its body between "obj" and "endobj");
// trailerEntries follow /Size in the trailer.
inline std::string ClassicPdf(const std::vector<std::string>& objects,
                              const std::string& trailerEntries = "/Root 1 0 R") {
    std::string pdf = kClassicPdfHeader;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailerEntries + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
