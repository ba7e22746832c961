// The document-information dictionary: read whole from the input, merged
// with the properties or an XML file, and written as a new object.
#include "metadex/MetadataJob.h"

#include <algorithm>
#include <sstream>

#include "platform/code_page.h"

namespace metadex {

namespace {

// A text string that every reader shows as the given characters: ASCII as
// it is, anything else as UTF-16BE with its byte-order mark.
RawValue TextString(const std::u16string& text)
{
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
        return RawValue{RawValue::String, std::string(text.begin(), text.end())};
    std::string bytes = "\xFE\xFF";
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c >> 8));
        bytes.push_back(static_cast<char>(c & 0xFF));
    }
    return RawValue{RawValue::String, bytes};
}

}  // namespace

InfoMap CMetadataJob::ReadInfoMap()
{
    RawDictionary info;
    if (infoNum != 0 && ParseRawDictionary(RawText(infoNum), 0, info))
        return info.entries;
    return InfoMap();
}

void CMetadataJob::WriteInfoObject(const InfoMap& merged)
{
    std::string text = std::to_string(infoNum) + " " + std::to_string(infoGen) + " obj\n<<\n";
    for (const auto& [key, value] : merged) {
        // Strings become hexadecimal strings; names, numbers, booleans and
        // references keep their type.
        const std::string token = value.kind == RawValue::Other  ? value.bytes
                                  : value.kind == RawValue::Name ? NameToken(value.bytes)
                                                                 : HexStringToken(value.bytes);
        text += NameToken(key) + " " + token + "\n";
    }
    text += ">>\nendobj\n";
    Write(text);
}

void CMetadataJob::WriteInfoFromProperties()
{
    InfoMap merged = ReadInfoMap();
    const MetadataSettings& s = settings;
    const std::pair<const char*, const std::string*> mapping[] = {
        {"Title", &s.title},       {"Author", &s.author},     {"Subject", &s.subject},   {"Keywords", &s.keywords},
        {"Producer", &s.producer}, {"Created", &s.created},   {"ModDate", &s.modified},  {"Modified", &s.modified},
        {"Creator", &s.appliaction},
    };
    // The properties hold UTF-8.
    for (const auto& [key, text] : mapping)
        if (!text->empty())
            merged[key] = TextString(platform::Utf16FromUtf8(*text));
    WriteInfoObject(merged);
}

void CMetadataJob::WriteInfoFromXml()
{
    InfoMap merged = ReadInfoMap();
    // Read as a regular file only, so that a pipe cannot hold the job; one
    // that cannot be read merges nothing.
    std::string text;
    if (platform::ReadFileContents(settings.importXmlPath, text) != 0)
        text.clear();
    std::istringstream in(text);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const size_t f = line.find('<');
        const size_t g = f == std::string::npos ? f : line.find('>', f + 1);
        const size_t h = g == std::string::npos ? g : line.find('<', g + 1);
        if (h == std::string::npos)
            continue;
        // The file is Windows-1252, as the export declares it.
        const std::string key = line.substr(f + 1, g - f - 1);
        const std::string value = line.substr(g + 1, h - g - 1);
        const auto old = merged.find(key);
        if (old != merged.end() && old->second.kind == RawValue::Name)
            old->second.bytes = value;  // a name (such as /Trapped /False) stays a name
        // A value as the export wrote it keeps the entry as it stands.
        else if (old == merged.end() || value != ExportText(old->second))
            merged[key] = TextString(platform::Utf16FromCp1252(value));
    }
    WriteInfoObject(merged);
}

}  // namespace metadex
