// The rewrite of whole files: byte for byte on a small file, and checked
// with qpdf and pdftotext on files in the forms writers produce.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "metadex/MetadexCom.h"
#include "tests/metadex/MetadexObject.h"

using namespace win32;
using namespace metadextest;
using metadex::CMetadexCom;

namespace {

using Object = MetadexObject;

// A negative status fails the test under the program's name. A nonzero exit does not, so callers
// judge a program by what it printed.
std::string Output(const std::vector<std::string>& argv)
{
    std::string text;
    EXPECT_GE(RunProgram(argv, &text), 0) << argv[0];
    return text;
}

// What a reader sees of a file: its pages and their text.
std::string Content(const std::string& pdf)
{
    return Output({"qpdf", "--show-npages", pdf}) + Output({"pdftotext", "-q", pdf, "-"});
}

}  // namespace

TEST(Rewrite, RemovingTheXmpGivesTheseBytes)
{
    TempDir folder;
    const std::string in = folder.Write("in.pdf", SamplePdf());
    Object object;
    ASSERT_EQ(object.GetFile(in, folder / "out.pdf"), "");

    // The input's objects, each through "endobj" and its line end.
    const std::string original = SamplePdf();
    // The expected file is built here from the input's own objects, and each offset is taken from
    // the text built so far.
    std::string expected = kClassicPdfHeader;
    std::vector<size_t> offsets(8, 0);
    for (int num = 1; num <= 7; ++num) {
        // The line end ahead of the number keeps "1 0 obj" from being found inside "11 0 obj".
        // Adding 1 steps over it to the number itself, and the 7 below takes in "endobj" and its
        // line end.
        const size_t start = original.find("\n" + std::to_string(num) + " 0 obj\n") + 1;
        const size_t end = original.find("endobj\n", start) + 7;
        std::string text = original.substr(start, end - start);
        // Noted before the XMP object is skipped, so the free entry of object 5 carries the offset
        // where object 6 then starts.
        offsets[num] = expected.size();
        if (num == 5)
            continue;
        // "/Metadata 5 0 R" is 15 characters, and the sixteenth is the one after it. All 16 give
        // way to one space, so the catalog no longer refers to the object that was dropped.
        if (num == 1)
            text.replace(text.find("/Metadata"), 16, " ");
        expected += text;
    }
    const size_t xref = expected.size();
    // The table's line ends are a bare CR. With the space ahead of it, each entry has the 20 bytes
    // the format asks for: 10 digits, a space, 5 digits, a space, a letter, a space and the CR.
    expected += "xref\n0 8\r0000000000 65535 f \r";
    for (int num = 1; num <= 7; ++num) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 %c \r", offsets[num], num == 5 ? 'f' : 'n');
        expected += line;
    }
    // Size is the highest object number plus one, hence 8 although object 5 is gone. There is no
    // line end after %%EOF, and the byte comparison would notice one.
    expected += "trailer\n<<\n/Size 8\n/Root 1 0 R\n/Info 7 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
    EXPECT_EQ(TempDir::ReadFile(folder / "out.pdf"), expected);
}

TEST(Rewrite, FilesInEveryFormStayWholeAndLoseTheirXmp)
{
    TempDir folder;
    // Stream data holding "endobj" and "ObjStm" must come through whole.
    const std::string tricky = ClassicPdf(
        {
            "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
            StreamObject("", "BT /F1 12 Tf 20 100 Td (endobj ObjStm stays) Tj ET"),
            StreamObject("/Type /Metadata /Subtype /XML", "<x:xmpmeta/>\n"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Title (T) >>",
        },
        "/Root 1 0 R /Info 7 0 R");
    const std::string plain = folder.Write("plain.pdf", tricky);
    // An update appended to the file: a new Info in a second section.
    const std::string& base = tricky;
    // This object 7 replaces the one in the first section without touching its bytes. A reader
    // that goes by the newest table sees "Updated", one that takes the first object 7 it finds
    // sees "T".
    const std::string update = "7 0 obj\n<< /Title (Updated) >>\nendobj\n";
    // The second table starts after the old file and the new object, while the object itself
    // starts at base.size(). Its section lists only objects 0 and 7, and /Prev leads to the first
    // table for the others.
    const size_t updateXref = base.size() + update.size();
    // The first match is the table and not the end of "startxref", which comes later in the file.
    const size_t firstXref = base.find("xref\n");
    folder.Write("updated.pdf", base + update + "xref\n0 1\n0000000000 65535 f \n7 1\n" +
                                    [&] { char l[32]; std::snprintf(l, sizeof l, "%010zu 00000 n \n", base.size()); return std::string(l); }() +
                                    "trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R /Prev " + std::to_string(firstXref) +
                                    " >>\nstartxref\n" + std::to_string(updateXref) + "\n%%EOF\n");
    // qpdf makes the next forms from the same plain file, so every variant shows the same page and
    // text. A form that couldn't be made stops the test here, before the loop would blame the
    // rewrite.
    ASSERT_EQ(RunProgram({"qpdf", "--object-streams=generate", plain, folder / "objstm.pdf"}), 0);
    ASSERT_EQ(RunProgram({"qpdf", "--linearize", plain, folder / "linear.pdf"}), 0);
    ASSERT_EQ(RunProgram({"qpdf", "--object-streams=disable", "--encrypt", "", "owner", "128", "--use-aes=y", "--",
                          plain, folder / "encrypted.pdf"}),
              0);
    // The 31 bytes ahead of the header make each offset in the table 31 too small as a position in
    // the file. The reader has to count from the header, and the output must begin with it again,
    // as the last check in the loop shows.
    folder.Write("junk-ahead.pdf", "some bytes ahead of the header\n" + tricky);

    for (const char* name : {"plain", "updated", "objstm", "linear", "encrypted", "junk-ahead"}) {
        const std::string in = folder / (std::string(name) + ".pdf");
        const std::string out = folder / (std::string(name) + ".out.pdf");
        const std::string before = TempDir::ReadFile(in);
        Object object;
        ASSERT_EQ(object.GetFile(in, out), "") << name;
        EXPECT_EQ(TempDir::ReadFile(in), before) << name;
        EXPECT_EQ(RunProgram({"qpdf", "--check", out}), 0) << name;
        // Compared with this form's own input, so the page count and the text must be the same
        // before and after.
        EXPECT_EQ(Content(out), Content(in)) << name;
        // Keeps the comparison above from passing on two empty outputs.
        EXPECT_NE(Content(out).find("endobj ObjStm stays"), std::string::npos) << name;
        EXPECT_EQ(Output({"pdfinfo", "-meta", out}).find("xmpmeta"), std::string::npos) << name;
        EXPECT_EQ(TempDir::ReadFile(out).compare(0, 5, "%PDF-"), 0) << name;
    }
    // The rewrite leaves one section, and the Info in it must come from the update.
    EXPECT_NE(Output({"pdfinfo", folder / "updated.out.pdf"}).find("Updated"), std::string::npos);
}

TEST(Rewrite, EncryptedFilesKeepTheirEncryptionAndRefuseChanges)
{
    TempDir folder;
    const std::string plain = folder.Write("plain.pdf", SamplePdf());
    const std::string in = folder / "enc.pdf";
    ASSERT_EQ(RunProgram({"qpdf", "--object-streams=disable", "--encrypt", "", "owner", "256", "--", plain, in}), 0);
    Object object;
    // Dropping the XMP works on an encrypted file, as it needs no new text. The title set further
    // down would be a new string in a file whose strings are encrypted, and that run is refused.
    ASSERT_EQ(object.GetFile(in, folder / "out.pdf"), "");
    EXPECT_NE(TempDir::ReadFile(folder / "out.pdf").find("/Encrypt "), std::string::npos);
    EXPECT_EQ(RunProgram({"qpdf", "--check", folder / "out.pdf"}), 0);
    // The first search alone would also pass if pdfinfo printed nothing, so the second asks for
    // the positive answer.
    EXPECT_EQ(Output({"pdfinfo", folder / "out.pdf"}).find("Encrypted:       no"), std::string::npos);
    EXPECT_NE(Output({"pdfinfo", folder / "out.pdf"}).find("Encrypted:       yes"), std::string::npos);

    Bstr title("New");
    ASSERT_EQ(object->put_title(title.get()), S_OK);
    EXPECT_EQ(object.GetFile(in, folder / "changed.pdf"), "PDF file is encrypted");
    EXPECT_FALSE(std::filesystem::exists(folder / "changed.pdf"));
}

TEST(Rewrite, AnOutputThatNamesTheInputIsRefused)
{
    TempDir folder;
    const std::string in = folder.Write("in.pdf", SamplePdf());
    const std::string before = TempDir::ReadFile(in);
    // Four names lead to the same file: its own path, a symbolic link, a hard link and a path with
    // "./" in it. Comparing the paths as text would catch the first alone, and resolving links
    // would still miss the hard link.
    std::filesystem::create_symlink(in, folder / "link.pdf");
    std::filesystem::create_hard_link(in, folder / "hard.pdf");
    for (const std::string& out : {in, folder / "link.pdf", folder / "hard.pdf", folder / "./in.pdf"}) {
        Object object;
        EXPECT_EQ(object.GetFile(in, out), "Output file create error") << out;
        // Opening the input's own file for writing would empty it before it was read, so the
        // refusal has to come first.
        EXPECT_EQ(TempDir::ReadFile(in), before) << out;
    }
    Object object;
    EXPECT_EQ(object.GetFile(in, folder / "no/such/folder.pdf"), "Output file create error");
}

namespace {

// pdf with the table's entry of object num pointing at object other.
std::string WithEntryOf(std::string pdf, int num, int other)
{
    // Finds the entry of object 0, steps over the line end ahead of it and goes on 20 bytes per
    // object: the entry of object 2 starts 40 bytes further.
    const size_t line = pdf.find("\n0000000000 65535 f \n") + 1 + 20 * static_cast<size_t>(num);
    // Ten digits and the closing NUL.
    char offset[11];
    std::snprintf(offset, sizeof offset, "%010zu", pdf.find("\n" + std::to_string(other) + " 0 obj\n") + 1);
    // Ten digits replace ten digits, so the file keeps its length and the other offsets stay
    // right. A reader that follows the changed entry finds an object that bears another number.
    pdf.replace(line, 10, offset);
    return pdf;
}

// pdf with object num listed as free.
std::string WithFreeEntry(std::string pdf, int num)
{
    // Covers the 18 characters up to the letter and leaves the two bytes of the line end, so the
    // entry keeps its 20 bytes.
    pdf.replace(pdf.find("\n0000000000 65535 f \n") + 1 + 20 * static_cast<size_t>(num), 18, "0000000000 00001 f");
    return pdf;
}

}  // namespace

TEST(Rewrite, AnObjectTheFileNeedsThatCannotBeReadFailsTheRun)
{
    TempDir folder;
    // Object 2 (the page tree) or 7 (the Info) listed at another object's
    // place; a page tree past the end of the table.
    struct Case {
        const char* name;
        std::string pdf;
        std::string result;
    };
    // In the last case the catalog is object 1 and the table ends there, so an Info added for a
    // new title would become object 2. The catalog's /Pages would then lead to that Info, and the
    // missing page tree would go unnoticed.
    const std::vector<Case> cases = {
        {"page tree", WithEntryOf(SamplePdf(), 2, 3), "Can't read object 2"},
        {"info", WithEntryOf(SamplePdf(), 7, 6), "Can't read object 7"},
        // The number an added Info would take.
        {"past the table", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>"}), "Can't read object 2"},
    };
    for (const Case& c : cases) {
        const std::string in = folder.Write("in.pdf", c.pdf);
        // The output exists beforehand, so the test can see that a failed run leaves the older
        // file as it was.
        const std::string out = folder.Write("out.pdf", "an older file");
        Object object;
        EXPECT_EQ(object.GetFile(in, out), c.result) << c.name;
        EXPECT_EQ(TempDir::ReadFile(out), "an older file") << c.name;
        EXPECT_EQ(TempDir::ReadFile(in), c.pdf) << c.name;
        // The second run also sets a title, which makes it write an Info, and it goes to a name
        // that doesn't exist yet. It must fail with the same message and create nothing.
        object.Put(&CMetadexCom::put_title, "t");
        EXPECT_EQ(object.GetFile(in, folder / "new.pdf"), c.result) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder / "new.pdf")) << c.name;
        // Nothing else is left in the folder either.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << c.name;
    }

    // Objects the output does without: the Info when it is removed, the
    // XMP object (5) when it is, one that nothing refers to, and one the
    // input lists as free. They are listed as free.
    const auto withThird = [](const std::string& catalogEntries) {
        // A small file with no pages. Object 3 is a string that can be searched for in the output,
        // and catalogEntries decides whether the catalog refers to it.
        return ClassicPdf({"<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>",
                           "<< /Type /Pages /Kids [] /Count 0 >>", "(unused)"});
    };
    struct Spare {
        std::string name, pdf, absent;
    };
    // The first three point an entry at the wrong object, which fails a run if the object is
    // needed. In the last one the catalog does refer to object 3, but a reference to a free object
    // counts as null, so there is nothing to read.
    for (const Spare& spare : {Spare{"info", WithEntryOf(SamplePdf(), 7, 6), "<< /Title"},
                               Spare{"xmp", WithEntryOf(SamplePdf(), 5, 4), "/Metadata"},
                               Spare{"unused", WithEntryOf(withThird(""), 3, 2), "(unused)"},
                               Spare{"free", WithFreeEntry(withThird("/Outlines 3 0 R"), 3), "(unused)"}}) {
        const std::string& name = spare.name;
        Object remover;
        // Only the "info" case removes the Info. The XMP is removed in all four, as that is what a
        // new object does.
        remover->put_removeInfo(name == "info");
        const std::string out = folder / "out.pdf";
        EXPECT_EQ(remover.GetFile(folder.Write("in.pdf", spare.pdf), out), "") << name;
        EXPECT_EQ(RunProgram({"qpdf", "--check", out}), 0) << name;
        // The file may pass qpdf and still carry the object, so its text is searched for too.
        EXPECT_EQ(TempDir::ReadFile(out).find(spare.absent), std::string::npos) << name;
    }
}
