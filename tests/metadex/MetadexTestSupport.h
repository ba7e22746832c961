#pragma once
// Helpers of the metadata tests: temporary folders, small PDF files written
// byte by byte, outside programs (comreg, qpdf) and owned BSTRs.
#include <string>
#include <vector>

#include "platform/com_bstr.h"

namespace metadextest {

// A folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes into a file of the folder and gives its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// Runs a program with its arguments (no shell); its exit status, -1 when it
// could not run. Standard output is kept in output when one is given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// A PDF file made of numbered objects (object i + 1 is objects[i]) with a
// classic cross-reference table; trailer holds the trailer's entries.
struct PdfBuilder {
    std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::string> objects;
    std::string trailer;
    std::string Build() const;
};

// An object text "<< dict >>\nstream\n" data "\nendstream" with its Length.
std::string StreamObject(const std::string& dict, const std::string& data);

// A one-page file with a text, an XMP stream (object 5) and an Info
// dictionary (object 7) whose entries are info.
std::string SamplePdf(const std::string& info = "/Title (Hello) /Author (Me) /Keywords (alpha, beta)",
                      const std::string& xmp = "<?xpacket begin?>\n<x:xmpmeta/>\n<?xpacket end?>\n");

// An owned BSTR, made from UTF-8.
class Bstr {
public:
    explicit Bstr(const std::string& text = "") : m_text(win32::BstrFromUtf8(text)) {}
    ~Bstr() { win32::SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    win32::BSTR get() const { return m_text; }
    win32::BSTR* out()
    {
        win32::SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    std::string utf8() const { return win32::Utf8FromBstr(m_text); }
    bool isNull() const { return m_text == nullptr; }

private:
    win32::BSTR m_text;
};

}  // namespace metadextest
