// The document-information XML and the XMP metadata: exports byte for
// byte, imports and the properties merged into the rewritten file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "metadex/MetadexCom.h"
#include "tests/metadex/MetadexObject.h"

using namespace win32;
using namespace metadextest;
using metadex::CMetadexCom;

namespace {

using Object = MetadexObject;

// Exports are compared against this head byte for byte, so its \r\n line ends count; the import
// tests put the same head before their entries.
const std::string kXmlHead = "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n<Metadex>\r\n";

// The value pdfinfo shows for field.
std::string InfoField(const std::string& pdf, const std::string& field)
{
    std::string text;
    RunProgram({"pdfinfo", pdf}, &text);
    // The newline in front keeps the name from matching in the middle of a line. The very first
    // line of the output has none before it, so the next check compares the start of the text
    // instead.
    const size_t at = text.find("\n" + field + ":");
    if (at == std::string::npos && text.compare(0, field.size() + 1, field + ":") != 0)
        return "<none>";
    // Skips the newline if there was one, the name and its colon, then the padding: "Title:
    // Made" gives "Made". An empty value stops at the line's end and gives an empty text.
    const size_t start = text.find_first_not_of(' ', (at == std::string::npos ? 0 : at + 1) + field.size() + 1);
    return text.substr(start, text.find('\n', start) - start);
}

// A one-page file without document information or metadata.
std::string BarePdf()
{
    return ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"});
}

// The written document-information object of a rewritten file.
std::string InfoObject(const std::string& pdf, int num = 7)
{
    const std::string bytes = TempDir::ReadFile(pdf);
    // Matches only the layout of a rewritten file, with << on a line of its own; SamplePdf's "<< "
    // does not match, so an object copied as it was gives an empty text.
    const size_t start = bytes.find(std::to_string(num) + " 0 obj\n<<\n");
    // The 7 is the length of "endobj\n", which is part of the returned text.
    return start == std::string::npos ? "" : bytes.substr(start, bytes.find("endobj\n", start) + 7 - start);
}

}  // namespace

TEST(InfoXml, ExportWritesOneUnescapedLinePerEntryInKeyOrder)
{
    TempDir folder;
    // FEFF00E90041 is UTF-16 for é and A and comes out as the single bytes E9 41. <410042> is A, a
    // zero byte and B, and the export stops at the zero. Keys sort by byte value, so lower comes
    // after Zero.
    const std::string in = folder.Write(
        "in.pdf", SamplePdf("/Title (Hello) /Keywords (a<b&c) /Author (Me) /Count 3 /Flag true /Ref 2 0 R "
                            "/Uni <FEFF00E90041> /Zero <410042> /lower (x)"));
    Object object;
    object.Put(&CMetadexCom::put_strExport, folder / "info.xml");
    EXPECT_EQ(object->put_removeXmp(0), S_OK);
    EXPECT_EQ(object.GetFile(in, folder / "out.pdf"), "");
    // The literal is split after \xE9 because a hex escape would otherwise take the A as another
    // digit.
    EXPECT_EQ(TempDir::ReadFile(folder / "info.xml"),
              kXmlHead + "\t<Author>Me</Author>\r\n\t<Count>3</Count>\r\n\t<Flag>true</Flag>\r\n"
                         "\t<Keywords>a<b&c</Keywords>\r\n\t<Ref>2 0 R</Ref>\r\n\t<Title>Hello</Title>\r\n"
                         "\t<Uni>\xE9" "A</Uni>\r\n\t<Zero>A</Zero>\r\n\t<lower>x</lower>\r\n</Metadex>\r\n");
    // Nothing to remove: the export is the whole run.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));

    const std::string noInfo = ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    EXPECT_EQ(object.GetFile(folder.Write("bare.pdf", noInfo), "nul"), "");
    // Without an Info dictionary the export still writes the head and the closing tag, and it
    // replaces the earlier info.xml rather than adding to it.
    EXPECT_EQ(TempDir::ReadFile(folder / "info.xml"), kXmlHead + "</Metadex>\r\n");

    // The export never takes the input's place.
    object.Put(&CMetadexCom::put_strExport, in);
    const std::string before = TempDir::ReadFile(in);
    EXPECT_EQ(object.GetFile(in, "nul"), "export info file open error: '" + in + "', err: 13");
    EXPECT_EQ(TempDir::ReadFile(in), before);
}

TEST(InfoXml, ImportMergesIntoTheInfoObjectKeepingOtherValues)
{
    TempDir folder;
    const std::string in = folder.Write("in.pdf", SamplePdf("/Title (T) /Keywords (old) /Uni <FEFF0041> /Count 3 /S (s)"));
    // The export ends lines with \r\n, but an import with bare \n has to work too; only the
    // entries and the closing tag vary, the head keeps \r\n.
    for (const std::string& end : {std::string("\r\n"), std::string("\n")}) {
        Object object;
        object.Put(&CMetadexCom::put_strImport,
                   folder.Write("import.xml", kXmlHead + "\t<Keywords>new</Keywords>" + end + "\t<S></S>" + end +
                                                  "</Metadex>" + end));
        EXPECT_EQ(object.GetFile(in, folder / "out.pdf"), "");
        // Strings are rewritten in hex whether imported or not: "new" is 6e6577 and the untouched
        // T is 54. The empty S stays as <> and is not dropped, Count stays a number and Uni keeps
        // its UTF-16 bytes.
        EXPECT_EQ(InfoObject(folder / "out.pdf"),
                  "7 0 obj\n<<\n/Count 3\n/Keywords <6e6577>\n/S <>\n/Title <54>\n/Uni <feff0041>\n>>\nendobj\n");
        EXPECT_EQ(RunProgram({"qpdf", "--check", folder / "out.pdf"}), 0);
        EXPECT_EQ(InfoField(folder / "out.pdf", "Keywords"), "new");
    }
}

TEST(InfoProperties, TextsReplaceTheirEntriesAndMissingInfoIsCreated)
{
    TempDir folder;
    const std::string in = folder.Write("in.pdf", SamplePdf("/Title (Old) /Author (A) /CreationDate (D:2001)"));
    Object object;
    object.Put(&CMetadexCom::put_keywords, "k1");
    object.Put(&CMetadexCom::put_modified, "D:2020");
    object.Put(&CMetadexCom::put_created, "c");
    object.Put(&CMetadexCom::put_appliaction, "app");
    EXPECT_EQ(object.GetFile(in, folder / "out.pdf"), "");
    // The property names are not all the keys: appliaction sets Creator ("app" is 617070), and
    // modified sets both ModDate and Modified. created sets only Created, so the old CreationDate
    // stays.
    EXPECT_EQ(InfoObject(folder / "out.pdf"),
              "7 0 obj\n<<\n/Author <41>\n/Created <63>\n/CreationDate <443a32303031>\n/Creator <617070>\n"
              "/Keywords <6b31>\n/ModDate <443a32303230>\n/Modified <443a32303230>\n/Title <4f6c64>\n>>\nendobj\n");

    object.Put(&CMetadexCom::put_title, "Made");
    ASSERT_EQ(object.GetFile(folder.Write("bare.pdf", BarePdf()), folder / "made.pdf"), "");
    // BarePdf has three objects, so the new Info dictionary becomes object 4 and the trailer has
    // to point to it.
    EXPECT_NE(TempDir::ReadFile(folder / "made.pdf").find("/Info 4 0 R"), std::string::npos);
    EXPECT_EQ(RunProgram({"qpdf", "--check", folder / "made.pdf"}), 0);
    EXPECT_EQ(InfoField(folder / "made.pdf", "Title"), "Made");
}

TEST(Xmp, ExportDropsBlankLinesAndDecodesCompressedStreams)
{
    TempDir folder;
    const std::string xmp = "<?xpacket begin?>\r\n<a/>\r\n  \r\n\r\n\t<b/>\r\n<?xpacket end?>\r\n";
    std::string compressed(compressBound(xmp.size()), '\0');
    // In: the room in the buffer; out: the bytes used, to which the buffer is cut below so that
    // Length fits the data.
    uLongf size = compressed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(&compressed[0]), &size, reinterpret_cast<const Bytef*>(xmp.data()),
                       xmp.size()),
              Z_OK);
    compressed.resize(size);
    const std::string flate =
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 3 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                    StreamObject("/Type /Metadata /Subtype /XML /Filter /FlateDecode", compressed)});

    for (const std::string& in : {folder.Write("plain.pdf", SamplePdf("/Title (x)", xmp)),
                                  folder.Write("flate.pdf", flate)}) {
        Object object;
        object.Put(&CMetadexCom::put_strExportXmp, folder / "out.xmp");
        EXPECT_EQ(object.GetFile(in, "nul"), "");
        // Lines with nothing but spaces go, and each \r\n that is kept becomes a lone \r. The tab
        // before <b/> stays, so only blank lines are affected, not indents.
        EXPECT_EQ(TempDir::ReadFile(folder / "out.xmp"), "<?xpacket begin?>\r<a/>\r\t<b/>\r<?xpacket end?>\r") << in;
    }

    const std::string noXmp = ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    Object object;
    object.Put(&CMetadexCom::put_strExportXmp, folder / "none.xmp");
    // Having no XMP is no error: the result is empty, no export file is made, unlike the info
    // export with its bare head, and the PDF is still written.
    EXPECT_EQ(object.GetFile(folder.Write("bare.pdf", noXmp), folder / "bare.out.pdf"), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "none.xmp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "bare.out.pdf"));
}

TEST(Exports, AFailedWriteIsReported)
{
    TempDir folder;
    // Whole blocks of XMP are written past the stream's buffer, so only the
    // stream's error state shows that they were lost.
    const std::string in = folder.Write("in.pdf", SamplePdf("/Title (x)", std::string(8191, 'x') + "\n"));
    for (auto put : {&CMetadexCom::put_strExport, &CMetadexCom::put_strExportXmp}) {
        Object object;
        // This device opens normally and fails on writing, so the error cannot be caught at the
        // open; a short info export may fail only when its buffer is flushed.
        object.Put(put, "/dev/full");
        EXPECT_EQ(object.GetFile(in, "nul"), "Export file write error");
    }
}

TEST(Xmp, ImportWritesTheFileAsTheMetadataStream)
{
    TempDir folder;
    // The tags are 11 and 12 characters long, which with 977 makes the 1000 expected as Length
    // below.
    const std::string packet = "<x:xmpmeta>" + std::string(977, 'x') + "</x:xmpmeta>";
    ASSERT_EQ(packet.size(), 1000u);
    const std::string xmpFile = folder.Write("new.xmp", packet);
    // The first file has a metadata stream to replace, the second has none and needs a new one.
    for (const std::string& in : {folder.Write("in.pdf", SamplePdf()), folder.Write("bare.pdf", BarePdf())}) {
        Object object;
        object.Put(&CMetadexCom::put_strImportXmp, xmpFile);
        const std::string out = in + ".out.pdf";
        ASSERT_EQ(object.GetFile(in, out), "") << in;
        // The object number is left out of the search because it may differ between the two
        // inputs. The packet must be stored unfiltered and byte for byte.
        EXPECT_NE(TempDir::ReadFile(out).find(" 0 obj\n<<\n/Type/Metadata\n/Subtype/XML\n/Length 1000\n>>\nstream\n" + packet +
                                     "\nendstream\nendobj\n"),
                  std::string::npos)
            << in;
        EXPECT_EQ(RunProgram({"qpdf", "--check", out}), 0) << in;
        std::string meta;
        // pdfinfo finds the stream through the catalog, so this shows that the catalog refers to
        // it and not merely that it is in the file.
        RunProgram({"pdfinfo", "-meta", out}, &meta);
        EXPECT_NE(meta.find(packet), std::string::npos) << in;
    }
    Object object;
    object.Put(&CMetadexCom::put_strImportXmp, folder / "missing.xmp");
    EXPECT_EQ(object.GetFile(folder / "in.pdf", folder / "x.pdf"), "Can't open xmp file");
}

TEST(InfoTexts, ReadersShowTheCharactersSetAndNamesStayNames)
{
    TempDir folder;
    // Author is an Omega in UTF-16, which the export gives as "?".
    const std::string in = folder.Write("in.pdf", SamplePdf("/Title (Old) /Trapped /False /Author <FEFF03A9>"));
    struct Case {
        const char* name;
        const char* title;
        const char* trapped;
        // Characters whose low bytes all are ASCII are no ASCII text.
        const char* subject = "<none>";
    };
    // The Omega has no place in Windows-1252, so the title set by property needs UTF-16. The
    // import's Subject bytes 8C 96 9A are U+0152, U+2013 and U+0161, whose low bytes 52, 13 and 61
    // are all below 80: a test of the low bytes alone would take them for ASCII.
    for (const Case& c : {Case{"properties", "Price \u20AC5 \u2013 \u03A9mega", "/Trapped /False"},
                          Case{"XML import", "Caf\u00E9 \u20AC5", "/Trapped /True", "\u0152\u2013\u0161"}}) {
        Object object;
        if (std::string(c.name) == "properties") {
            object.Put(&CMetadexCom::put_title, c.title);
            object.Put(&CMetadexCom::put_keywords, "plain");
        } else {
            // Windows-1252, as the export writes it; the Author line is the
            // export's own and leaves the entry as it was.
            object.Put(&CMetadexCom::put_strImport,
                       folder.Write("import.xml", kXmlHead + "\t<Title>Caf\xE9 \x80" "5</Title>\r\n"
                                                             "\t<Trapped>True</Trapped>\r\n\t<Author>?</Author>\r\n"
                                                             "\t<Subject>\x8C\x96\x9A</Subject>\r\n"
                                                             "\t<Keywords>plain</Keywords>\r\n</Metadex>\r\n"));
        }
        const std::string out = folder / "out.pdf";
        ASSERT_EQ(object.GetFile(in, out), "") << c.name;
        EXPECT_EQ(InfoField(out, "Title"), c.title) << c.name;
        // Holds for the import too: its "?" equals what the export gives for the Omega, so it
        // counts as unchanged and does not replace the real character.
        EXPECT_EQ(InfoField(out, "Author"), "\u03A9") << c.name;
        EXPECT_EQ(InfoField(out, "Subject"), c.subject) << c.name;
        const std::string info = InfoObject(out);
        // Trapped has to remain a name: the imported text True is written as /True, not as a hex
        // string like the other texts.
        EXPECT_NE(info.find(c.trapped), std::string::npos) << c.name << info;
        EXPECT_NE(info.find("/Keywords <706c61696e>"), std::string::npos) << c.name << info;  // ASCII as it is
        EXPECT_EQ(RunProgram({"qpdf", "--check", out}), 0) << c.name;
    }
}
