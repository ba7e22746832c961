// Rewrites of real PDF files from the shared corpus in every mode: each
// output must be as readable as its input, or the run must fail and leave
// no output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "metadex/MetadexCom.h"
#include "tests/metadex/MetadexObject.h"

using namespace win32;
using namespace metadextest;
using metadex::CMetadexCom;

namespace {

using Object = MetadexObject;

// The environment variable wins over the built-in folder when it is set and not empty. A chosen
// folder without manifest.tsv gives an empty string and not the built-in folder, and the tests
// then skip.
std::string CorpusFolder()
{
    const char* chosen = std::getenv("TALLYLEAF_CORPUS");
    const std::string folder = chosen && *chosen ? chosen : TL_CORPUS_DIR;
    return std::filesystem::exists(folder + "/manifest.tsv") ? folder : std::string();
}

// The exit status and the error output are dropped, so a program that fails gives whatever it had
// printed, possibly nothing. Callers must make sure that a text they compare with isn't empty.
std::string Output(const std::vector<std::string>& argv)
{
    std::string text;
    RunProgram(argv, &text, StandardError::Drop);
    return text;
}

int QpdfCheck(const std::string& pdf) { return RunProgram({"qpdf", "--check", pdf}, nullptr, StandardError::Drop); }
std::string Pages(const std::string& pdf) { return Output({"qpdf", "--show-npages", pdf}); }
std::string Text(const std::string& pdf) { return Output({"pdftotext", "-q", pdf, "-"}); }

// One way to prepare an object before its run. setUp can take the object as const because the
// setters are called on the COM object behind it. The folder is where the mode puts its import
// file or lets its export go.
struct Mode {
    const char* name;
    std::function<void(const Object&, const TempDir&)> setUp;
};

// Built at the first call and shared by both tests. The order matters: the second test takes "set
// texts" by its index 2, so a mode put ahead of it would change what that test does.
const std::vector<Mode>& Modes()
{
    static const std::vector<Mode> modes = {
        {"default", [](const Object&, const TempDir&) {}},
        {"removeInfo", [](const Object& o, const TempDir&) { o->put_removeInfo(1); }},
        {"set texts",
         [](const Object& o, const TempDir&) {
             // The omega has no place in PDFDocEncoding, so this title has to be written as a
             // Unicode text string.
             o.Put(&CMetadexCom::put_title, "Price \u20AC5 \u2013 \u03A9mega");
             o.Put(&CMetadexCom::put_keywords, "alpha, beta");
             o.Put(&CMetadexCom::put_modified, "D:20260101120000Z");
         }},
        {"XML export", [](const Object& o, const TempDir& d) { o.Put(&CMetadexCom::put_strExport, d / "info.xml"); }},
        {"XMP export", [](const Object& o, const TempDir& d) { o.Put(&CMetadexCom::put_strExportXmp, d / "x.xmp"); }},
        {"XML import",
         [](const Object& o, const TempDir& d) {
             // The accented letter is the single byte E9, as in Latin-1, which is not valid UTF-8.
             // The import has to cope with a file that isn't UTF-8.
             o.Put(&CMetadexCom::put_strImport,
                   d.Write("in.xml", "<Metadex>\r\n\t<Title>Caf\xE9</Title>\r\n\t<Subject>s</Subject>\r\n</Metadex>\r\n"));
         }},
        {"XMP import",
         [](const Object& o, const TempDir& d) {
             o.Put(&CMetadexCom::put_strImportXmp,
                   d.Write("in.xmp", "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/><?xpacket end=\"w\"?>"));
             // A new object removes the XMP, so the removal is turned off for the mode that brings
             // a packet in.
             o->put_removeXmp(0);
         }},
    };
    return modes;
}

}  // namespace

TEST(RealFiles, EveryModeGivesAFileAsReadableAsItsInput)
{
    const std::string corpus = CorpusFolder();
    if (corpus.empty())
        GTEST_SKIP() << "corpus folder not found";
    // Object streams, incremental updates, linearisation, a hybrid table,
    // forms; each with text.
    for (const char* name : {"pdfjs/160F-2019.pdf", "pdfjs/issue12706.pdf", "pdfjs/issue17492.pdf",
                             "pdfjs/issue8844.pdf", "pdfjs/prefilled_f1040.pdf",
                             "qpdf/qpdf/qtest/qpdf/hybrid-xref.pdf",
                             "qpdf/qpdf/qtest/qpdf/form-filled-by-acrobat.pdf"}) {
        TempDir folder;
        const std::string in = folder.Write("in.pdf", TempDir::ReadFile(corpus + "/" + name));
        const std::string before = TempDir::ReadFile(in);
        // The input must pass the check itself, otherwise a complaint about the output would say
        // nothing about the rewrite.
        ASSERT_EQ(QpdfCheck(in), 0) << name;
        const std::string pages = Pages(in), text = Text(in);
        // Without text in the input, two empty strings would compare equal below and prove
        // nothing.
        ASSERT_FALSE(text.empty()) << name;
        for (const Mode& mode : Modes()) {
            const std::string out = folder / "out.pdf";
            // The modes share one output name. Without the removal, the file of the mode before
            // could pass the checks for this one.
            std::filesystem::remove(out);
            // Properties stay set from run to run, so each mode needs an object of its own.
            Object object;
            mode.setUp(object, folder);
            ASSERT_EQ(object.GetFile(in, out), "") << name << ", " << mode.name;
            EXPECT_EQ(TempDir::ReadFile(in), before) << name << ", " << mode.name;
            EXPECT_EQ(QpdfCheck(out), 0) << name << ", " << mode.name;
            EXPECT_EQ(Pages(out), pages) << name << ", " << mode.name;
            EXPECT_EQ(Text(out), text) << name << ", " << mode.name;
        }
    }
}

// Two files whose table the reader once took objects from wrongly: one
// numbers its objects past 65535 in a two-byte index field, which reads
// soundly; the other lists its catalog at an index that holds another
// object, which fails.
TEST(RealFiles, ObjectsTheFileNeedsAreReadOrTheRunFails)
{
    const std::string corpus = CorpusFolder();
    if (corpus.empty())
        GTEST_SKIP() << "corpus folder not found";
    TempDir folder;
    const std::string wrapped = folder.Write("wrapped.pdf", TempDir::ReadFile(corpus + "/pdfjs/bug1978317.pdf"));
    const std::string out = folder / "wrapped.out.pdf";
    Object object;
    // Index 2 is "set texts". Setting a title makes the run merge new texts with the Info of the
    // input, so the output must show both the old creation date and the new title.
    Modes()[2].setUp(object, folder);
    ASSERT_EQ(object.GetFile(wrapped, out), "");
    EXPECT_EQ(QpdfCheck(out), 0);
    // Its Info (kept in the object stream) is merged, not lost.
    const std::string info = Output({"pdfinfo", "-isodates", out});
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    // The date comes from the input's Info, as the mode sets none. The searched text stops after
    // the hours of the time zone, so the minutes may be printed in any form.
    EXPECT_NE(info.find("CreationDate:    2025-07-21T21:09:33+02"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Price \u20AC5"), std::string::npos) << info;

    const std::string selfRef =
        folder.Write("self-ref.pdf", TempDir::ReadFile(corpus + "/qpdf/qpdf/qtest/qpdf/object-stream-self-ref.pdf"));
    const std::string before = TempDir::ReadFile(selfRef);
    // Even the default mode, which changes no Info text, has to fail here. A catalog that can't be
    // read must not turn into a file that looks complete.
    for (const Mode& mode : Modes()) {
        Object object;
        mode.setUp(object, folder);
        EXPECT_EQ(object.GetFile(selfRef, folder / "self-ref.out.pdf"), "Can't read object 2") << mode.name;
        // Checked after each mode, since a file left by one would still be there for the next.
        EXPECT_FALSE(std::filesystem::exists(folder / "self-ref.out.pdf")) << mode.name;
        EXPECT_EQ(TempDir::ReadFile(selfRef), before) << mode.name;
    }
}
