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

// UTF-16 strings become Windows-1252, as the file declares; a text ends at
// its first zero byte.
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

namespace {

std::string OpenErrorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " file open error: '" + path + "', err: " + std::to_string(error);
}

std::string XmlElement(int level, const std::string& key, const std::string& value)
{
    return std::string(static_cast<size_t>(level < 1 ? 1 : level), '\t') + "<" + key + ">" + value + "</" + key + ">\r\n";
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
void CMetadataJob::WriteExportFile(const std::string& path, const char* what, const std::string& contents)
{
    platform::WholeFileWriter file;
    const int error = SameFile(inputPath, path) ? EACCES : file.Open(path);
    if (error) {
        std::string message = OpenErrorText(what, path, error);
        if (message.size() > 255)
            message.resize(255);
        throw CPdfException(message.c_str());
    }
    file.Write(contents);
    if (file.Commit() != 0)
        throw CPdfException("Export file write error");
}

void CMetadataJob::ExportInfoXml()
{
    // Read before the file is made: an Info that cannot be read leaves none.
    const InfoMap info = ReadInfoMap();
    std::string text = "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n<Metadex>\r\n";
    for (const auto& [key, value] : info)
        text += XmlElement(1, key, ExportText(value));
    text += "</Metadex>\r\n";
    WriteExportFile(settings.exportXmlPath, "export info", text);
    WriteToStdout((", export xml file: " + settings.exportXmlPath).c_str());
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

    WriteExportFile(settings.exportXmpPath, "export xmp", text);
    WriteToStdout((", export xmp file: " + settings.exportXmpPath).c_str());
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
