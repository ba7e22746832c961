// The exports: the document information as XML, the XMP metadata as text.
#include <cerrno>

#include "metadex/MetadataJob.h"
#include "platform/code_page.h"
#include "platform/whole_file.h"
#include "reader/StdoutWriter.h"

namespace metadex {

using pdfreader::metadata::CPdfObject;
using pdfreader::metadata::CPdfStream;
using pdfreader::metadata::WriteToStdout;

namespace {

// The text a value is exported as. UTF-16 strings become Windows-1252, as
// the file declares; a text ends at its first zero byte.
std::string ExportText(const RawValue& value)
{
    std::string text = value.bytes;
    if (value.kind == RawValue::String && text.size() >= 2 && text[0] == '\xFE' && text[1] == '\xFF') {
        std::u16string wide;
        for (size_t i = 2; i + 1 < text.size(); i += 2)
            wide.push_back(static_cast<char16_t>((static_cast<unsigned char>(text[i]) << 8) |
                                                 static_cast<unsigned char>(text[i + 1])));
        text = platform::Cp1252FromUtf16(wide);
    }
    const size_t zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

std::string OpenErrorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " file open error: '" + path + "', err: " + std::to_string(error);
}

void WriteXmlElement(FILE* file, int level, const std::string& key, const std::string& value)
{
    const std::string line =
        std::string(static_cast<size_t>(level < 1 ? 1 : level), '\t') + "<" + key + ">" + value + "</" + key + ">\r\n";
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
        throw CPdfException("Export file write error");
}

// Keeps the first line and every later line that holds more than blanks;
// bytes after the last line end are dropped.
std::string DropBlankLines(const std::string& data)
{
    std::string out, line;
    bool blankSoFar = false;
    for (const char c : data) {
        line += c;
        if (c == '\r' || c == '\n') {
            if (!blankSoFar)
                out += line;
            line.clear();
            blankSoFar = true;
        } else if (blankSoFar && c != ' ') {
            blankSoFar = false;
        }
    }
    return out;
}

}  // namespace

// An export path that names the input is refused, so an export can never
// empty the file it reads.
FILE* CMetadataJob::OpenExportFile(const std::string& path, const char* what)
{
    FILE* file = nullptr;
    int error = EACCES;
    if (!SameFile(inputPath, path)) {
        file = std::fopen(path.c_str(), "wb");
        error = errno;
    }
    if (!file) {
        std::string message = OpenErrorText(what, path, error);
        if (message.size() > 255)
            message.resize(255);
        throw CPdfException(message.c_str());
    }
    return file;
}

void CMetadataJob::CloseExportFile()
{
    // A write that failed on its own leaves nothing for the flush to fail on.
    const bool ok = std::fflush(exportFile) == 0 && !std::ferror(exportFile);
    std::fclose(exportFile);
    exportFile = nullptr;
    if (!ok)
        throw CPdfException("Export file write error");
}

void CMetadataJob::ExportInfoXml()
{
    exportFile = OpenExportFile(settings.exportXmlPath, "export info");
    WriteToStdout((", export xml file: " + settings.exportXmlPath).c_str());
    const std::string head = "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n<Metadex>\r\n";
    std::fwrite(head.data(), 1, head.size(), exportFile);
    for (const auto& [key, value] : ReadInfoMap())
        WriteXmlElement(exportFile, 1, key, ExportText(value));
    std::fputs("</Metadex>\r\n", exportFile);
    CloseExportFile();
}

void CMetadataJob::ExportXmp()
{
    const MetadataRef metadata = FindMetadataRef();
    if (metadata.num == 0)
        return;
    CPdfObject object;
    xref->Fetch(metadata.num, metadata.gen, object);
    CPdfStream* stream = object.GetStream();
    if (!stream)
        return;
    // The stream's data decoded; a line end stands for the one before
    // "endstream", so a last line is kept as in a file.
    std::string data;
    stream->Reset();
    for (int c; (c = stream->GetChar()) >= 0;)
        data.push_back(static_cast<char>(c));
    if (!data.empty() && data.back() != '\r' && data.back() != '\n')
        data += '\n';
    const size_t start = data.find_first_not_of("\r\n");
    const std::string text = DropBlankLines(start == std::string::npos ? std::string() : data.substr(start));

    exportFile = OpenExportFile(settings.exportXmpPath, "export xmp");
    WriteToStdout((", export xmp file: " + settings.exportXmpPath).c_str());
    std::fwrite(text.data(), 1, text.size(), exportFile);
    CloseExportFile();
}

void CMetadataJob::WriteXmpFromFile(const MetadataRef& metadata)
{
    std::string bytes;
    if (platform::ReadFileContents(settings.importXmpPath, bytes) != 0)
        throw CPdfException("Can't open xmp file");
    WriteToStdout((", import xmp file: " + settings.importXmpPath).c_str());
    Write(std::to_string(metadata.num) + " " + std::to_string(metadata.gen) +
          " obj\n<<\n/Type/Metadata\n/Subtype/XML\n/Length " + std::to_string(bytes.size()) + "\n>>\nstream\n" + bytes +
          "\nendstream\nendobj\n");
}

}  // namespace metadex
