// Reading the input's objects for the rewrite: stream objects whole by
// their Length, object streams known by their dictionary, and the
// encryption entries of the trailer.
#include <sys/types.h>

#include <cstdlib>

#include "metadex/MetadataJob.h"
#include "reader/PdfFileRead.h"

namespace metadex {

using pdfreader::metadata::CPdfObject;
using pdfreader::metadata::ePdfXRefUncompressed;
using pdfreader::metadata::FindBytesInFile;
using pdfreader::metadata::ReadFileAt;
using pdfreader::metadata::ReadRawObjectText;

namespace {

// Only this many bytes from the start of a trailer or cross-reference stream reach the dictionary
// parser in EncryptionEntries, so both entries must lie within them.
constexpr size_t kHeadBlock = 65536;

// Up to length bytes of file from offset.
std::string ReadAt(FILE* file, std::int64_t offset, size_t length)
{
    // The string is made at full size, then cut to the count ReadFileAt returns, so a caller can
    // get fewer bytes than it asked for.
    std::string bytes(length, '\0');
    if (length > 0)
        bytes.resize(static_cast<size_t>(
            ReadFileAt(file, offset, reinterpret_cast<unsigned char*>(&bytes[0]), static_cast<std::int64_t>(length))));
    return bytes;
}

size_t SkipWhite(const std::string& text, size_t pos)
{
    // The length 6 takes in the literal's closing NUL, so a zero byte is skipped as white space
    // too, as PDF defines it.
    while (pos < text.size() && std::string(" \t\r\n\f", 6).find(text[pos]) != std::string::npos)
        ++pos;
    return pos;
}

bool ParseUnsigned(const std::string& text, std::int64_t& value)
{
    // Digits only: a sign or a blank fails, which is how ObjectText tells a direct Length from a
    // reference. Twelve digits at most keep strtoll far from overflow.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

// Reads the object the plain way first, then reads it again by its Length if it proves to be a
// stream. Where the Length is missing or cannot be resolved, the first text is returned as it is.
// i indexes the entry table unchecked, so the caller must keep it in range.
std::vector<unsigned char> CMetadataJob::ObjectText(std::int32_t i, bool& isObjectStream)
{
    OpenInputFile();
    isObjectStream = false;
    std::vector<unsigned char> text = ReadRawObjectText(inputFile, i, xref, *entries);
    const std::string head(text.begin(), text.end());
    const CPdfXRefEntry& entry = (*entries)[static_cast<size_t>(i)];
    // An entry whose offset leads to another object's text (or none) does
    // not give this object.
    if (entry.type == ePdfXRefUncompressed && !HasObjectHeader(head, i, entry.gen))
        return {};
    RawDictionary dict;
    if (text.empty() || !ParseRawDictionary(head, 0, dict))
        return text;
    const auto type = dict.entries.find("Type");
    // Set before the stream checks below, so the flag is right on each of the later returns.
    isObjectStream = type != dict.entries.end() && type->second.kind == RawValue::Name && type->second.bytes == "ObjStm";

    size_t dataStart = SkipWhite(head, dict.end);
    // Only an uncompressed entry has a file offset of its own to measure a stream from; other
    // objects keep the text already read.
    if (entry.type != ePdfXRefUncompressed || head.compare(dataStart, 6, "stream") != 0)
        return text;
    dataStart += 6;
    // Length counts from the byte after this line end, so CR LF must be skipped as a pair; a lone
    // LF or CR counts as one byte.
    if (head.compare(dataStart, 2, "\r\n") == 0)
        dataStart += 2;
    else if (dataStart < head.size() && (head[dataStart] == '\n' || head[dataStart] == '\r'))
        ++dataStart;

    const auto lengthEntry = dict.entries.find("Length");
    if (lengthEntry == dict.entries.end() || lengthEntry->second.kind != RawValue::Other)
        return text;
    std::int64_t length = 0;
    const std::string& value = lengthEntry->second.bytes;
    // An indirect Length such as "12 0 R" fails the digit test: num becomes 12, and strtoll skips
    // the blank, reads gen 0 and stops before the "R".
    if (!ParseUnsigned(value, length)) {
        std::int64_t num = 0, gen = 0;
        const size_t blank = value.find_first_of(" \t\r\n");
        if (blank == std::string::npos || !ParseUnsigned(value.substr(0, blank), num))
            return text;
        gen = std::strtoll(value.c_str() + blank, nullptr, 10);
        CPdfObject resolved;
        xref->Fetch(static_cast<std::int32_t>(num), static_cast<std::int32_t>(gen), resolved);
        // A negative or non-integer Length would move the search below to a wrong place, so the
        // first text is kept.
        if (!resolved.IsInt() || resolved.GetInt() < 0)
            return text;
        length = resolved.GetInt();
    }
    const std::int64_t start = xref->GetStart() + entry.offset;
    // dataStart is an index into the object's text and start is that text's place in the file. The
    // search begins past the data, so an "endobj" among the data bytes is not taken for the end. A
    // result of 0 means not found.
    const std::int64_t last = FindBytesInFile(inputFile, start + static_cast<std::int64_t>(dataStart) + length, "endobj", 6);
    if (last == 0)
        return text;
    const std::string whole = ReadAt(inputFile, start, static_cast<size_t>(last + 2 - start));
    return std::vector<unsigned char>(whole.begin(), whole.end());
}

// A trailer that is no dictionary counts as unencrypted, and an Encrypt entry that is null counts
// as absent.
bool CMetadataJob::IsEncrypted() const
{
    const CPdfObject& trailer = xref->GetTrailer();
    if (!trailer.IsDict())
        return false;
    CPdfObject encrypt;
    trailer.GetDict()->LookupNF("Encrypt", encrypt);
    return !encrypt.IsNull() && !encrypt.IsNone();
}

// Goes from the last "startxref" to the section it points at and takes the entries from the raw
// dictionary there. Each step that fails gives the empty string, the same result as a trailer with
// neither key.
std::string CMetadataJob::EncryptionEntries()
{
    OpenInputFile();
    if (fseeko(inputFile, 0, SEEK_END) != 0)
        return std::string();
    const std::int64_t size = ftello(inputFile);
    // A file of 5000 bytes is read from 3976 on, one of 600 bytes from 0.
    const std::int64_t tailStart = size > 1024 ? size - 1024 : 0;
    const std::string tail = ReadAt(inputFile, tailStart, static_cast<size_t>(size - tailStart));
    const size_t keyword = tail.rfind("startxref");
    std::int64_t offset = 0;
    if (keyword == std::string::npos)
        return std::string();
    const size_t digits = SkipWhite(tail, keyword + 9);
    const size_t digitsEnd = tail.find_first_not_of("0123456789", digits);
    // When the digits run to the end of the tail, digitsEnd is npos and substr takes all that is
    // left. No digits at all give an empty text, which ParseUnsigned refuses.
    if (!ParseUnsigned(tail.substr(digits, digitsEnd - digits), offset))
        return std::string();

    // A classic section's dictionary follows "trailer"; a cross-reference
    // stream's is the stream object's own.
    std::int64_t dictStart = xref->GetStart() + offset;
    const std::string section = ReadAt(inputFile, dictStart, 4);
    if (section == "xref") {
        const std::int64_t trailer = FindBytesInFile(inputFile, dictStart, "trailer", 7);
        if (trailer == 0)
            return std::string();
        dictStart = trailer + 1;
    }
    RawDictionary dict;
    if (!ParseRawDictionary(ReadAt(inputFile, dictStart, kHeadBlock), 0, dict))
        return std::string();
    std::string text;
    for (const char* key : {"Encrypt", "ID"}) {
        const auto found = dict.entries.find(key);
        if (found == dict.entries.end())
            continue;
        const RawValue& value = found->second;
        // A name's bytes lack the slash, so names and strings are made into tokens again; other
        // kinds, such as references and arrays, go out as stored.
        text += NameToken(key) + " " +
                (value.kind == RawValue::String ? HexStringToken(value.bytes)
                                                : value.kind == RawValue::Name ? NameToken(value.bytes) : value.bytes) +
                "\n";
    }
    return text;
}

}  // namespace metadex
