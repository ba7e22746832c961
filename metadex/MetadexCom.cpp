/*
 * Implements the COM object through which a client sets metadata options and runs jobs. The
 * property puts keep UTF-8 copies in fields, and getMetadexFile hands these to a new CMetadataJob
 * for each file, so settings last from one call to the next. The inner unknown holds the reference
 * count and the lifetime; the outward IUnknown methods go to m_outer, which is that inner object
 * unless another object aggregates this one. A failed job is reported as text in message, while
 * the HRESULT stays S_OK.
 */
#include "metadex/MetadexCom.h"

#include <cstdio>
#include <memory>

#include "metadex/MetadexModule.h"
#include "metadex/MetadexTypeInfo.h"
#include "platform/com_bstr.h"
#include "reader/PdfFile.h"

namespace metadex {

using namespace win32;

namespace {

// The eight metadata texts keep the length (in characters) the interface
// has always allowed them.
constexpr size_t kMaxTextLength = 254;

bool EndsWithTxt(const std::string& name)
{
    // The comparison is case-sensitive: "a.txt" is a list, "a.TXT" is handled as a single PDF.
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
}

bool IsNullDevice(const std::string& path)
{
    if (path.size() != 3)
        return false;
    // Setting bit 0x20 lowers ASCII capitals, so "NUL" and "Nul" match as well. The whole path
    // must be the three letters; "nul.pdf" is an ordinary file.
    for (size_t i = 0; i < 3; ++i)
        if ((path[i] | 0x20) != "nul"[i])
            return false;
    return true;
}

// One line of any length, without its line end; false at the end of the file.
bool ReadListLine(FILE* list, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(list)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    // A last line without a line end still counts: "a\nb" gives two lines, and "a\n" gives one. A
    // blank line inside the file returns true with an empty text.
    return c != EOF || !line.empty();
}

}  // namespace

// The count starts at 0, so the creator must take a reference through the inner unknown before
// using the object; a Release then destroys it.
CMetadexCom::CMetadexCom(IUnknown* outer) : m_inner(*this), m_outer(outer ? outer : &m_inner)
{
    // Paired with the unlock in the destructor, so DllCanUnloadNow answers S_FALSE while an object
    // lives.
    ModuleLock();
    ResetSettings();
}

CMetadexCom::~CMetadexCom() { ModuleUnlock(); }

HRESULT CMetadexCom::CInnerUnknown::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown must be the inner object itself: an aggregating owner holds it to control this
    // object's lifetime apart from its own.
    if (iid == IID_IUnknown) {
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IID_IDispatch || iid == IID_IMetadexCom) {
        IMetadexCom* outward = &m_owner;
        *object = outward;
        // Counted through the outward pointer, so under aggregation the reference lands on the
        // controlling object, where the client's later Release will go too.
        outward->AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG CMetadexCom::CInnerUnknown::AddRef() { return ++m_owner.m_refCount; }

ULONG CMetadexCom::CInnerUnknown::Release()
{
    // The count is copied first because this inner object is a member of m_owner and is gone after
    // the delete.
    const ULONG count = --m_owner.m_refCount;
    if (count == 0)
        delete &m_owner;
    return count;
}

HRESULT CMetadexCom::QueryInterface(REFIID iid, void** object) { return m_outer->QueryInterface(iid, object); }
ULONG CMetadexCom::AddRef() { return m_outer->AddRef(); }
ULONG CMetadexCom::Release() { return m_outer->Release(); }

HRESULT CMetadexCom::GetTypeInfoCount(std::uint32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CMetadexCom::GetTypeInfo(std::uint32_t index, LCID, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    // There is one type description, at index 0. The AddRef below gives the caller a reference of
    // its own to the shared object.
    if (index != 0)
        return DISP_E_BADINDEX;
    *info = MetadexComTypeInfo();
    (*info)->AddRef();
    return S_OK;
}

HRESULT CMetadexCom::GetIDsOfNames(REFIID iid, LPOLESTR* names, std::uint32_t count, LCID, DISPID* ids)
{
    // IDispatch reserves this parameter, and it must be IID_NULL; Invoke applies the same test.
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    return MetadexComTypeInfo()->GetIDsOfNames(names, count, ids);
}

HRESULT CMetadexCom::Invoke(DISPID member, REFIID iid, LCID, std::uint16_t flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* exception, std::uint32_t* argError)
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    return MetadexComTypeInfo()->Invoke(static_cast<IMetadexCom*>(this), member, flags, params, result, exception,
                                        argError);
}

// XMP removal is on by default and info removal off. The eight texts are not touched here.
void CMetadexCom::ResetSettings()
{
    removeInfo = false;
    removeXmp = true;
    strExport.clear();
    strExportXmp.clear();
    strImport.clear();
    strImportXmp.clear();
}

HRESULT CMetadexCom::PutPath(std::string& field, BSTR value)
{
    // No C++ exception may cross the COM boundary, so a failed conversion becomes an HRESULT, and
    // the field then keeps its old value.
    try {
        field = Utf8FromBstr(value);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CMetadexCom::PutText(std::string& field, BSTR value)
{
    try {
        // Kept in UTF-8, so that every character reaches the file.
        field = Utf8FromBstr(value);
        size_t characters = 0, end = 0;
        for (; end < field.size(); ++end) {
            // Bytes of the form 10xxxxxx continue a character, so only the others are counted. The
            // cut falls at the start of character 255 and never splits one: 300 two-byte
            // characters are cut to 254, which is 508 bytes.
            const bool startsCharacter = (static_cast<unsigned char>(field[end]) & 0xC0) != 0x80;
            if (startsCharacter && ++characters > kMaxTextLength)
                break;
        }
        field.resize(end);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CMetadexCom::put_removeInfo(std::int32_t newVal)
{
    removeInfo = newVal != 0;
    return S_OK;
}

HRESULT CMetadexCom::put_removeXmp(std::int32_t newVal)
{
    removeXmp = newVal != 0;
    return S_OK;
}

HRESULT CMetadexCom::put_strImport(BSTR newVal) { return PutPath(strImport, newVal); }
HRESULT CMetadexCom::put_strImportXmp(BSTR newVal) { return PutPath(strImportXmp, newVal); }
HRESULT CMetadexCom::put_strExport(BSTR newVal) { return PutPath(strExport, newVal); }
HRESULT CMetadexCom::put_strExportXmp(BSTR newVal) { return PutPath(strExportXmp, newVal); }

// The texts are write-only in effect: a get gives the empty text.
#define METADEX_TEXT_PROPERTY(name)                                        \
    HRESULT CMetadexCom::get_##name(BSTR* pVal)                            \
    {                                                                      \
        if (!pVal)                                                         \
            return E_POINTER;                                              \
        *pVal = nullptr;                                                   \
        return S_OK;                                                       \
    }                                                                      \
    HRESULT CMetadexCom::put_##name(BSTR newVal) { return PutText(name, newVal); }
METADEX_TEXT_PROPERTY(title)
METADEX_TEXT_PROPERTY(author)
METADEX_TEXT_PROPERTY(subject)
METADEX_TEXT_PROPERTY(keywords)
METADEX_TEXT_PROPERTY(producer)
METADEX_TEXT_PROPERTY(created)
METADEX_TEXT_PROPERTY(modified)
METADEX_TEXT_PROPERTY(appliaction)
#undef METADEX_TEXT_PROPERTY

HRESULT CMetadexCom::getMetadexFile(BSTR m_intputFile, BSTR m_outputFile, BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    std::string result;
    try {
        const std::string input = Utf8FromBstr(m_intputFile);
        const std::string output = Utf8FromBstr(m_outputFile);
        // True means the input was a list, even one that could not be opened, so message is taken
        // either way. ProcessFile clears message on each run, so after a list it tells of the last
        // line only. A single file that succeeds gives the empty text.
        if (ProcessFileList(input, output))
            result = message;
        else if (!ProcessFile(input, output))
            result = message;
    } catch (...) {
        result = "Unexpected exception";
    }
    *pVal = BstrFromUtf8(result);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

bool CMetadexCom::ProcessFileList(const std::string& input, const std::string& option)
{
    if (!EndsWithTxt(input))
        return false;
    // A regular file only: a pipe named like a list would hold the call.
    FILE* list = pdfreader::metadata::OpenRegularFile(input.c_str());
    if (!list) {
        message = "Unable to open file list: '" + input + "'\r\n";
        return true;
    }
    // Without this, an empty list would return the message of an earlier call.
    message.clear();
    // The option's first character is not looked at; "f" names an output
    // folder for every line, "o" one output file for all of them.
    const char mode = option.size() >= 2 ? option[1] : '\0';
    // With "-f/out" the mode is 'f' and rest is "/out", so the line "a.pdf" is written to
    // "/out/a.pdf". Any other mode leaves the output path empty.
    const std::string rest = option.size() >= 2 ? option.substr(2) : std::string();
    std::string line;
    try {
        while (ReadListLine(list, line)) {
            // Cuts the CR that ReadListLine leaves on lines ending in CR LF.
            const size_t end = line.find_first_of("\r\n");
            if (end != std::string::npos)
                line.resize(end);
            std::string outputPath;
            if (mode == 'f')
                outputPath = rest + "/" + line;
            else if (mode == 'o')
                outputPath = rest;
            // The result is not looked at, so a file that fails does not stop the lines after it.
            ProcessFile(line, outputPath);
        }
    } catch (...) {
        // The list is closed here before the exception goes on to getMetadexFile, which turns it
        // into a text.
        std::fclose(list);
        throw;
    }
    std::fclose(list);
    return true;
}

bool CMetadexCom::ProcessFile(const std::string& inputPath, const std::string& outputPath)
{
    message.clear();
    try {
        // A new job for each file, so no state of one document reaches the next.
        auto job = std::make_unique<CMetadataJob>();
        CopySettingsToJob(inputPath, IsNullDevice(outputPath) ? "/dev/null" : outputPath, *job);
        job->Run();
        return true;
    } catch (const CPdfException& failure) {
        message = failure.GetMessage();
    } catch (...) {
        message = "Unexpected exception";
    }
    return false;
}

void CMetadexCom::CopySettingsToJob(const std::string& inputPath, const std::string& outputPath,
                                    CMetadataJob& job) const
{
    job.inputPath = inputPath;
    job.outputPath = outputPath;
    MetadataSettings& s = job.settings;
    s.removeInfo = removeInfo;
    s.removeXmp = removeXmp;
    s.exportXmlPath = strExport;
    // An empty path switches its step off; the other three paths work the same way.
    s.exportXml = !strExport.empty();
    s.exportXmpPath = strExportXmp;
    s.exportXmp = !strExportXmp.empty();
    s.importXmlPath = strImport;
    s.importXml = !strImport.empty();
    s.importXmpPath = strImportXmp;
    s.importXmp = !strImportXmp.empty();
    s.title = title;
    s.author = author;
    s.subject = subject;
    s.keywords = keywords;
    s.producer = producer;
    s.created = created;
    s.modified = modified;
    s.appliaction = appliaction;
    // One non-empty text is enough: with only the title set, setInfo is true and the other seven
    // reach the job empty.
    s.setInfo = !(title.empty() && author.empty() && subject.empty() && keywords.empty() && producer.empty() &&
                  created.empty() && modified.empty() && appliaction.empty());
}

}  // namespace metadex
