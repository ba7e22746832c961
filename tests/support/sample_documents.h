// Documents shaped like the ones people count, written by the tests and the
// counting benchmark: manuals of many pages of running text in two fonts,
// with a shared page header, a coloured rule on some pages, links between
// pages, bookmarks and a page tree of several levels; forms whose thousands of fields have their widgets on
// every page; and letters of a few pages. Written plain, then made compact
// as real files are (object streams, a compressed cross-reference stream,
// compressed content) by qpdf.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/classic_pdf.h"
#include "tests/support/run_program.h"

namespace sample_documents {

struct DocumentShape {
    int pages = 100;
    int linesPerPage = 40;
    int fieldsPerPage = 0;    // form fields, each with a widget on its page
    int linksPerPage = 2;     // links to other pages, as a manual's cross-references
    bool colourRules = true;  // a red rule under the header of every fifth page
    unsigned seed = 1;
};

// Words that read like text, from a simple generator, so that every
// document and every page differs.
class Prose {
public:
    explicit Prose(unsigned seed) : m_state(seed * 2654435761u + 1) {}

    std::string Line(int words) {
        static const char* const kWords[] = {
            "the",     "printer", "settings", "page",    "paper",    "tray",      "select",    "menu",
            "option",  "colour",  "document", "before",  "after",    "install",   "driver",    "network",
            "press",   "button",  "screen",   "display", "memory",   "toner",     "cartridge", "replace",
            "scanner", "copy",    "quality",  "default", "manual",   "section",   "chapter",   "figure",
            "table",   "contents", "warning", "caution", "note",     "procedure", "step",      "value",
            "device",  "cable",   "power",    "supply",  "software", "update",    "version",   "service"};
        std::string line;
        for (int i = 0; i < words; ++i) {
            if (i) line += ' ';
            line += kWords[Next() % (sizeof kWords / sizeof *kWords)];
        }
        return line;
    }
    unsigned Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

private:
    unsigned m_state;
};

inline std::string Ref(int number) { return std::to_string(number) + " 0 R"; }

inline std::string StreamObject(const std::string& data, const std::string& entries = "") {
    return "<< /Length " + std::to_string(data.size()) + entries + " >>\nstream\n" + data + "\nendstream";
}

// The document as a plain file with a classic cross-reference table.
inline std::string PlainDocument(const DocumentShape& shape) {
    std::vector<std::string> objects;
    auto reserve = [&] {
        objects.emplace_back();
        return static_cast<int>(objects.size());
    };
    auto set = [&](int number, const std::string& body) { objects[static_cast<size_t>(number - 1)] = body; };

    const int catalog = reserve();
    const int helvetica = reserve();
    const int times = reserve();
    const int header = reserve();
    set(helvetica, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    set(times, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    set(header, StreamObject("BT /F1 9 Tf 72 760 Td (Service Manual - printed copy) Tj ET\n0.5 w 72 752 m 540 752 l S\n",
                             " /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 " +
                                 Ref(helvetica) + " >> >>"));

    Prose prose(shape.seed);
    std::vector<int> pages;
    std::vector<std::string> pageBodies;
    std::vector<int> fields;
    for (int p = 1; p <= shape.pages; ++p) {
        std::string content = "q 1 0 0 1 0 0 cm /Hd Do Q\n";
        if (shape.colourRules && p % 5 == 0) content += "q 0.8 0.1 0.1 RG 2 w 72 745 m 540 745 l S Q\n";
        content += "BT /F2 16 Tf 72 720 Td (Section " + std::to_string(p) + ") Tj ET\n";
        content += "BT /F1 10 Tf 12 TL 72 700 Td\n";
        for (int l = 0; l < shape.linesPerPage; ++l) content += "(" + prose.Line(11) + ") '\n";
        content += "ET\n";
        const int page = reserve();
        const int contents = reserve();
        set(contents, StreamObject(content));
        std::string annots;
        for (int f = 0; f < shape.fieldsPerPage; ++f) {
            const int field = reserve();
            const int appearance = reserve();
            const std::string name = "p" + std::to_string(p) + "f" + std::to_string(f);
            const std::string rect = "72 " + std::to_string(60 + 14 * f) + " 300 " + std::to_string(72 + 14 * f);
            set(appearance, StreamObject("/Tx BMC BT /F1 9 Tf 2 3 Td (" + name + ") Tj ET EMC\n",
                                         " /Type /XObject /Subtype /Form /BBox [0 0 228 12] /Resources << /Font << "
                                         "/F1 " + Ref(helvetica) + " >> >>"));
            set(field, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /V (" + name + ") /F 4 /Rect [" +
                           rect + "] /P " + Ref(page) + " /DA (/Helv 9 Tf 0 g) /AP << /N " + Ref(appearance) +
                           " >> >>");
            annots += Ref(field) + " ";
            fields.push_back(field);
        }
        for (int l = 0; l < shape.linksPerPage; ++l) {
            const int link = reserve();
            // To a page written already, or to this one.
            const int target = pages.empty() ? page : pages[prose.Next() % pages.size()];
            set(link, "<< /Type /Annot /Subtype /Link /Rect [72 " + std::to_string(100 + 20 * l) + " 200 " +
                          std::to_string(112 + 20 * l) + "] /Border [0 0 0] /Dest [" + Ref(target) + " /Fit] >>");
            annots += Ref(link) + " ";
        }
        pages.push_back(page);
        pageBodies.push_back("<< /Type /Page PARENT /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                             Ref(helvetica) + " /F2 " + Ref(times) + " >> /XObject << /Hd " + Ref(header) +
                             " >> >> /Contents " + Ref(contents) + (annots.empty() ? "" : " /Annots [ " + annots + "]") +
                             " >>");
    }

    // A page tree of ten kids a node, as long documents have.
    std::map<int, int> parentOf;
    std::map<int, std::string> nodeBodies;
    std::vector<int> level = pages;
    std::map<int, int> countOf;
    for (int page : pages) countOf[page] = 1;
    do {
        std::vector<int> above;
        for (size_t i = 0; i < level.size(); i += 10) {
            const int node = reserve();
            std::string kids;
            int count = 0;
            for (size_t k = i; k < level.size() && k < i + 10; ++k) {
                kids += Ref(level[k]) + " ";
                count += countOf[level[k]];
                parentOf[level[k]] = node;
            }
            countOf[node] = count;
            nodeBodies[node] = "<< /Type /Pages PARENT /Kids [ " + kids + "] /Count " + std::to_string(count) + " >>";
            above.push_back(node);
        }
        level = above;
    } while (level.size() > 1);
    const int root = level.front();
    auto withParent = [&](std::string body, int number) {
        auto parent = parentOf.find(number);
        body.replace(body.find("PARENT"), 6, parent == parentOf.end() ? "" : "/Parent " + Ref(parent->second));
        return body;
    };
    for (size_t i = 0; i < pages.size(); ++i) set(pages[i], withParent(pageBodies[i], pages[i]));
    for (const auto& [node, body] : nodeBodies) set(node, withParent(body, node));

    std::string form;
    if (!fields.empty()) {
        std::string list;
        for (int field : fields) list += Ref(field) + " ";
        form = " /AcroForm << /Fields [ " + list + "] /DA (/Helv 9 Tf 0 g) /DR << /Font << /Helv " + Ref(helvetica) +
               " >> >> >>";
    }
    // A bookmark every ten pages.
    std::string outlines;
    if (pages.size() >= 10) {
        const int top = reserve();
        std::vector<int> items;
        for (size_t p = 0; p < pages.size(); p += 10) items.push_back(reserve());
        for (size_t i = 0; i < items.size(); ++i)
            set(items[i], "<< /Title (Section " + std::to_string(i * 10 + 1) + ") /Parent " + Ref(top) +
                              (i > 0 ? " /Prev " + Ref(items[i - 1]) : "") +
                              (i + 1 < items.size() ? " /Next " + Ref(items[i + 1]) : "") + " /Dest [" +
                              Ref(pages[i * 10]) + " /Fit] >>");
        set(top, "<< /Type /Outlines /First " + Ref(items.front()) + " /Last " + Ref(items.back()) + " /Count " +
                     std::to_string(items.size()) + " >>");
        outlines = " /Outlines " + Ref(top);
    }
    set(catalog, "<< /Type /Catalog /Pages " + Ref(root) + outlines + form + " >>");
    return ClassicPdf(objects, "/Root " + Ref(catalog));
}

// Writes the document to path, compact (object streams, compressed
// cross-reference stream and content) when qpdf is there, plain otherwise.
// False when it could not be written.
inline bool WriteDocument(const std::string& path, const DocumentShape& shape) {
    const std::string plain = path + ".plain";
    {
        std::FILE* file = std::fopen(plain.c_str(), "wb");
        if (!file) return false;
        const std::string text = PlainDocument(shape);
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) != 0 || !written) return false;
    }
    const int status = RunProgram({"qpdf", "--object-streams=generate", "--compress-streams=y", plain, path});
    // qpdf's 3 is "written, with warnings".
    if (status != 0 && status != 3) return std::rename(plain.c_str(), path.c_str()) == 0;
    std::remove(plain.c_str());
    return true;
}

}  // namespace sample_documents
