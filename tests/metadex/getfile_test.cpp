// getMetadexFile: the properties, single files and list files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "metadex/MetadexCom.h"
#include "tests/metadex/MetadexObject.h"
#include "tests/support/waiting_pipe_writer.h"

using namespace win32;
using namespace metadextest;
using metadex::CMetadataJob;
using metadex::CMetadexCom;

namespace {

// The shared test object, its calls checked as they are made.
class Object : public MetadexObject {
public:
    // Goes through the COM method as a client would, with both strings converted to BSTR. The call
    // has to give S_OK and a non-null result even when the file can't be processed, so a failure
    // is told by the returned text and an empty text means success.
    std::string GetFile(const std::string& input, const std::string& output)
    {
        Bstr in(input), out(output), result;
        EXPECT_EQ((*this)->getMetadexFile(in.get(), out.get(), result.out()), S_OK);
        EXPECT_FALSE(result.isNull());
        return result.utf8();
    }
    // Takes UTF-16 with its length, so the text reaches the setter without a conversion by the
    // test. operator->() is called by name because ->* needs the plain object pointer. The caller
    // owns the BSTR and frees it after the call.
    void PutText(HRESULT (CMetadexCom::*put)(BSTR), const std::u16string& text)
    {
        BSTR value = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
        EXPECT_EQ((operator->()->*put)(value), S_OK);
        SysFreeString(value);
    }
    // Has the object turn its stored properties into job settings, which shows derived flags such
    // as setInfo that no property gives directly. The two paths only fill the parameters, as
    // nothing but job.settings is returned.
    metadex::MetadataSettings Settings() const
    {
        CMetadataJob job;
        (*this)->CopySettingsToJob("in", "out", job);
        return job.settings;
    }
};

// Runs with the current folder set to folder.
class InFolder {
public:
    // The old folder is saved in the initialiser, before the body changes it. The current folder
    // belongs to the whole process, so a test declares this after its TempDir: destruction runs in
    // reverse, and the old folder is current again before the temporary one goes.
    explicit InFolder(const std::string& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

// qpdf --check exits with 0 only when it has neither errors nor warnings, so a file that qpdf has
// to repair fails here too.
bool QpdfChecks(const std::string& path) { return RunProgram({"qpdf", "--check", path}) == 0; }

}  // namespace

TEST(GetMetadexFile, ANewObjectRewritesTheFileWithoutItsXmp)
{
    TempDir folder;
    const std::string pdf = folder.Write("in.pdf", SamplePdf());
    Object object;
    EXPECT_EQ(object.GetFile(pdf, folder / "out.pdf"), "");
    const std::string out = TempDir::ReadFile(folder / "out.pdf");
    EXPECT_EQ(out.find("/Metadata"), std::string::npos);
    EXPECT_EQ(out.find("xmpmeta"), std::string::npos);
    // The Info keeps its object number 7 although the XMP object is gone: objects are not
    // renumbered.
    EXPECT_NE(out.find("/Info 7 0 R"), std::string::npos);
    EXPECT_TRUE(QpdfChecks(folder / "out.pdf"));

    // The same object is used again after a success. A missing input is told in the result text,
    // while a null result pointer, which leaves no place for a text, gives E_POINTER.
    EXPECT_EQ(object.GetFile(folder / "missing.pdf", folder / "x.pdf"), "Can't open file");
    Bstr none;
    EXPECT_EQ(object->getMetadexFile(none.get(), none.get(), nullptr), E_POINTER);
    Bstr result;
    // Null input strings are accepted and end like a name that can't be opened.
    EXPECT_EQ(object->getMetadexFile(nullptr, nullptr, result.out()), S_OK);
    EXPECT_EQ(result.utf8(), "Can't open file");
}

TEST(GetMetadexFile, NulInAnyCaseIsTheNullDevice)
{
    TempDir folder;
    const std::string pdf = folder.Write("in.pdf", SamplePdf());
    // With the temporary folder current, a "nul" taken for an ordinary relative name would create
    // a file there, and the count below would find it.
    InFolder here(folder.Path());
    Object object;
    for (const char* nul : {"nul", "NUL", "Nul"})
        EXPECT_EQ(object.GetFile(pdf, nul), "") << nul;
    // One entry means that in.pdf is still alone after three runs.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(GetMetadexFile, PropertiesConvertAndPersistUntilSetAgain)
{
    Object object;
    metadex::MetadataSettings s = object.Settings();
    EXPECT_TRUE(s.removeXmp);
    EXPECT_FALSE(s.removeInfo || s.exportXml || s.exportXmp || s.importXml || s.importXmp || s.setInfo);

    object.PutText(&CMetadexCom::put_title, u"T\u20AC\u00FC\u6F22");
    object.PutText(&CMetadexCom::put_strExport, u"/tmp/\u00FC.xml");
    // The texts are cut at 254 characters. The limit counts characters and not bytes: 300 omegas
    // become 254, which take 508 bytes in UTF-8.
    object.PutText(&CMetadexCom::put_keywords, std::u16string(300, u'k'));
    object.PutText(&CMetadexCom::put_subject, std::u16string(300, u'\u03A9'));
    EXPECT_EQ(object->put_removeXmp(0), S_OK);
    // Any nonzero number counts as true, so -7 turns the removal on.
    EXPECT_EQ(object->put_removeInfo(-7), S_OK);
    s = object.Settings();
    EXPECT_EQ(s.title, "T\u20AC\u00FC\u6F22");  // every character kept, in UTF-8
    EXPECT_EQ(s.exportXmlPath, "/tmp/\xC3\xBC.xml");  // paths in UTF-8
    EXPECT_TRUE(s.exportXml);
    EXPECT_EQ(s.keywords, std::string(254, 'k'));
    EXPECT_EQ(s.subject.size(), 254u * 2);  // 254 characters
    EXPECT_TRUE(s.setInfo);
    EXPECT_FALSE(s.removeXmp);
    EXPECT_TRUE(s.removeInfo);

    // setInfo follows from the texts held at the time of the copy. With these three emptied it is
    // false again, although the export path is still set.
    object.PutText(&CMetadexCom::put_title, u"");
    object.PutText(&CMetadexCom::put_keywords, u"");
    object.PutText(&CMetadexCom::put_subject, u"");
    EXPECT_FALSE(object.Settings().setInfo);
    // One nonempty text is enough to turn setInfo on.
    object.PutText(&CMetadexCom::put_appliaction, u"app");
    EXPECT_TRUE(object.Settings().setInfo);
    EXPECT_EQ(object->put_title(nullptr), S_OK);

    Bstr value("set");
    // The getter succeeds but gives a null string, even though the author has just been set.
    EXPECT_EQ(object->put_author(value.get()), S_OK);
    EXPECT_EQ(object->get_author(value.out()), S_OK);
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(object->get_author(nullptr), E_POINTER);
}

TEST(GetMetadexFile, ListModeTable)
{
    TempDir folder;
    folder.Write("a.pdf", SamplePdf());
    folder.Write("c.pdf", SamplePdf());
    folder.Write("damaged.pdf", "%PDF-1.4\nthis is no PDF at all\n");
    std::filesystem::create_directory(folder / "out");
    // The text for a damaged file is taken from a run on that file alone, so the table compares
    // list mode with single mode and isn't tied to a wording.
    const std::string damagedMessage = [&] {
        Object single;
        return single.GetFile(folder / "damaged.pdf", folder / "x.pdf");
    }();
    ASSERT_NE(damagedMessage, "");
    // The list lines are relative names, which are looked up from the current folder.
    InFolder here(folder.Path());

    struct Case {
        const char* name;
        std::string list;
        std::string option;
        std::string result;
        std::vector<std::string> outputs;
    };
    const std::string out = folder / "out";
    // The result is that of the last line: a missing middle file leaves "", a damaged last one
    // gives its message. One line end after the last name adds no entry, but "a.pdf\n\n" has a
    // second, empty name that can't be opened. "-f" names a folder in which outputs keep their
    // names, "-o" one file for every input.
    const std::vector<Case> cases = {
        {"missing middle line", "a.pdf\nmissing.pdf\nc.pdf\n", "-f" + out, "", {"out/a.pdf", "out/c.pdf"}},
        {"CR LF lines and no end", "a.pdf\r\nc.pdf", "-f" + out, "", {"out/a.pdf", "out/c.pdf"}},
        {"damaged last file", "a.pdf\ndamaged.pdf\n", "-f" + out, damagedMessage, {"out/a.pdf"}},
        {"one output for all", "a.pdf\nc.pdf\n", "-o" + out + "/all.pdf", "", {"out/all.pdf"}},
        {"no output option", "a.pdf\n", "x", "Output file create error", {}},
        {"empty list", "", "-f" + out, "", {}},
        {"empty last line", "a.pdf\n\n", "-f" + out, "Can't open file", {"out/a.pdf"}},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty output folder, so the count at the end sees this case's
        // files alone.
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        const std::string list = folder.Write("files.txt", c.list);
        Object object;
        EXPECT_EQ(object.GetFile(list, c.option), c.result) << c.name;
        for (const std::string& output : c.outputs)
            EXPECT_TRUE(QpdfChecks(folder / output)) << c.name << ": " << output;
        // The exact count also catches a file left behind for an input that failed.
        EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(out), {})), c.outputs.size())
            << c.name;
    }

    Object object;
    EXPECT_EQ(object.GetFile(folder / "none.txt", "-f" + out),
              "Unable to open file list: '" + folder / "none.txt" + "'\r\n");
    // A pipe is no list, even with a program waiting to write one into it.
    const std::string pipe = folder / "pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The waiting line names a PDF that would convert, so reading the pipe would give an empty
    // result. The error shows that the pipe was refused for its kind, not for lack of data.
    WaitingPipeWriter writer(pipe, folder / "a.pdf\n");
    EXPECT_EQ(object.GetFile(pipe, "-f" + out), "Unable to open file list: '" + pipe + "'\r\n");
}

TEST(GetMetadexFile, OnlyALowerCaseTxtNameIsAList)
{
    TempDir folder;
    const std::string upper = folder.Write("list.TXT", "a.pdf\n");
    const std::string pdfNamedTxt = folder.Write("report.txt.pdf", SamplePdf());
    Object object;
    // Taken as a PDF, the text "a.pdf" must fail, but with a message other than the one for lists.
    const std::string asPdf = object.GetFile(upper, folder / "x.pdf");
    EXPECT_NE(asPdf, "");
    EXPECT_EQ(asPdf.find("Unable to open file list"), std::string::npos);
    EXPECT_EQ(object.GetFile(pdfNamedTxt, folder / "y.pdf"), "");
}

TEST(GetMetadexFile, LongListLinesAndPathsAreWhole)
{
    TempDir folder;
    // A path of about 300 bytes, in folders whose names are 60 bytes each.
    std::string relative;
    // Four names of 60 letters with a slash each make 244 bytes, and the file name adds 54. The
    // temporary folder's own path brings the whole above 300, which the assertion below confirms.
    for (int i = 0; i < 4; ++i)
        relative += std::string(60, char('a' + i)) + "/";
    std::filesystem::create_directories(folder / relative);
    const std::string pdf = folder.Write(relative + std::string(50, 'p') + ".pdf", SamplePdf());
    ASSERT_GT(pdf.size(), 300u);
    const std::string list = folder.Write("files.txt", pdf + "\n");
    Object object;
    // The output option is longer still, as it adds "-o" and ".out" to the same path.
    EXPECT_EQ(object.GetFile(list, "-o" + pdf + ".out"), "");
    EXPECT_TRUE(QpdfChecks(pdf + ".out"));
}
