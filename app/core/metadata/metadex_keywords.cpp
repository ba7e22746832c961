// The metadata object held for the run, and the keywords column.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/core/list/pdf_name.h"
#include "app/core/metadata/metadex_server.h"
#include "app/core/tallyleaf_core.h"
#include "metadex/IMetadexCom.h"
#include "platform/code_page.h"
#include "platform/com_bstr.h"
#include "platform/com_error.h"
#include "platform/com_runtime.h"
#include "reader/PdfReader.h"

using namespace win32;

namespace {

void Check(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

// The value of the export's Keywords element: the line that begins with a
// tab and "<Keywords>", without its closing tag and line end.
std::string ReadKeywordsFromXml(const std::string& xml)
{
    std::istringstream in(xml);
    const std::string open = "\t<Keywords>";
    const std::string close = "</Keywords>";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, open.size(), open) != 0)
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string value = line.substr(open.size());
        if (value.size() >= close.size() && value.compare(value.size() - close.size(), close.size(), close) == 0)
            value.resize(value.size() - close.size());
        // The export is Windows-1252; the list holds UTF-8.
        return platform::Utf8FromUtf16(platform::Utf16FromCp1252(value));
    }
    return std::string();
}

// Whether the file's newest trailer names an encryption dictionary: its
// document information is then enciphered and no keywords can be shown.
bool IsEncryptedPdf(const std::string& path)
{
    using namespace pdfreader::mainprogram;
    try {
        CPdfFile file;
        try {
            file.Open(path.c_str());
        } catch (const CPdfException& failure) {
            return std::strcmp(failure.GetMessage(), "PDF file is encrypted") == 0;
        }
        CPdfObject encrypt;
        if (const CPdfDict* trailer = file.GetXRef()->GetTrailer().GetDict())
            trailer->LookupNF("Encrypt", encrypt);
        return !encrypt.IsNull() && !encrypt.IsNone();
    } catch (...) {
        return false;
    }
}

// The export of one keywords request: a file in memory that no folder
// lists, named by its descriptor. The module runs in this process and
// writes such a name straight to the descriptor, so the exchange costs no
// temporary file, flush to the disk or rename, and nothing is left behind.
class ExportInMemory {
public:
    ExportInMemory() : m_fd(memfd_create("tallyleaf-keywords", MFD_CLOEXEC)) {}
    ~ExportInMemory()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ExportInMemory(const ExportInMemory&) = delete;
    ExportInMemory& operator=(const ExportInMemory&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    std::string Name() const { return "/dev/fd/" + std::to_string(m_fd); }
    std::string Contents() const
    {
        std::string contents;
        char block[4096];
        for (off_t at = 0;;) {
            const ssize_t got = pread(m_fd, block, sizeof block, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return contents;
            contents.append(block, static_cast<size_t>(got));
            at += got;
        }
    }

private:
    int m_fd;
};

// The module runs in this process and writes its progress lines to standard
// output, which carries only what the user asked for (a report of -T, say):
// while it works, its lines go to the null device.
class StandardOutputSilenced {
public:
    StandardOutputSilenced()
    {
        std::fflush(stdout);
        m_saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0)
            dup2(null, STDOUT_FILENO);
        if (null >= 0)
            close(null);
    }
    ~StandardOutputSilenced()
    {
        std::fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
        }
    }
    StandardOutputSilenced(const StandardOutputSilenced&) = delete;
    StandardOutputSilenced& operator=(const StandardOutputSilenced&) = delete;

private:
    int m_saved;
};

class CBstr {
public:
    explicit CBstr(const std::string& text) : m_text(BstrFromUtf8(text))
    {
        if (!m_text)
            _com_issue_error(E_OUTOFMEMORY);
    }
    ~CBstr() { SysFreeString(m_text); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    BSTR get() const { return m_text; }

private:
    BSTR m_text;
};

}  // namespace

bool CTallyleafCore::MakeMetadexObject()
{
    m_bComInitialized = SUCCEEDED(CoInitialize(nullptr));
    m_pMetadex = nullptr;
    std::string failure, notice;
    try {
        IUnknown* unknown = nullptr;
        HRESULT hr = CreateMetadexInstance(&unknown, failure, notice);
        if (!notice.empty())
            m_ui.MessageBox(notice, "Tallyleaf", MB_OK | MB_ICONWARNING);
        if (SUCCEEDED(hr)) {
            hr = OleRun(unknown);
            if (SUCCEEDED(hr))
                hr = unknown->QueryInterface(metadex::IID_IMetadexCom, reinterpret_cast<void**>(&m_pMetadex));
            unknown->Release();
        }
        // Without the interface the program runs on with an empty holder.
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    } catch (const _com_error& error) {
        std::string text = error.ErrorMessage();
        if (!failure.empty())
            text += "\n" + failure;
        m_ui.MessageBox(text, "", MB_OK);
        // Nothing the words asked for can run: no exit path may report success.
        m_nExitValue = kExitCouldNotStart;
        return false;
    }
    return true;
}

void CTallyleafCore::ReleaseMetadexObject()
{
    if (m_pMetadex) {
        m_pMetadex->Release();
        m_pMetadex = nullptr;
    }
    if (m_bComInitialized) {
        CoUninitialize();
        m_bComInitialized = false;
    }
}

std::string CTallyleafCore::GetKeywords(const std::string& path)
{
    // The module takes a name ending in ".txt" as a list of files to do.
    if (!IsPdfName(path))
        return std::string();
    std::string keywords;
    const ExportInMemory exportFile;
    try {
        if (!m_pMetadex || !exportFile.IsOpen())
            _com_issue_error(E_POINTER);
        Check(m_pMetadex->put_strExport(CBstr(exportFile.Name()).get()));
        // Only the export is wanted: with the metadata object kept, the run
        // ends after it instead of copying every object of the file into the
        // null device.
        Check(m_pMetadex->put_removeXmp(0));
        BSTR result = nullptr;
        {
            const StandardOutputSilenced quiet;
            Check(m_pMetadex->getMetadexFile(CBstr(path).get(), CBstr("nul").get(), &result));
        }
        SysFreeString(result);
        keywords = ReadKeywordsFromXml(exportFile.Contents());
    } catch (const _com_error&) {
        keywords.clear();
    }
    // Most files have no keywords: only those that do pay for a second
    // opening, which tells whether the text is enciphered.
    if (!keywords.empty() && IsEncryptedPdf(path))
        keywords.clear();
    return keywords;
}
