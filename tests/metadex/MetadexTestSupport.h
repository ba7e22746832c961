#pragma once
// Helpers of the metadata tests: small PDF files written byte by byte and
// owned BSTRs; folders, files and outside programs come from tests/support.
#include <string>

#include "platform/com_bstr.h"
#include "tests/support/classic_pdf.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace metadextest {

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
