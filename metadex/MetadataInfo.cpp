// The document-information dictionary: read whole from the input, merged
// with the properties or an XML file, and written as a new object.
#include "metadex/MetadataJob.h"

#include <fstream>

namespace metadex {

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
        // Strings and names become hexadecimal strings; numbers, booleans
        // and references keep their type.
        const std::string token = value.kind == RawValue::Other ? value.bytes : HexStringToken(value.bytes);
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
    for (const auto& [key, text] : mapping)
        if (!text->empty())
            merged[key] = RawValue{RawValue::String, *text};
    WriteInfoObject(merged);
}

void CMetadataJob::WriteInfoFromXml()
{
    InfoMap merged = ReadInfoMap();
    std::ifstream in(settings.importXmlPath, std::ios::binary);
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
        merged[line.substr(f + 1, g - f - 1)] = RawValue{RawValue::String, line.substr(g + 1, h - g - 1)};
    }
    WriteInfoObject(merged);
}

}  // namespace metadex
