#pragma once
// One run of the metadata engine on one PDF file: exports of the document
// information and the XMP metadata, and the rewrite of the whole file
// without or with changed metadata.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "metadex/RawDictionary.h"
#include "platform/whole_file.h"
#include "reader/PdfReader.h"

namespace metadex {

using pdfreader::metadata::CPdfException;
using pdfreader::metadata::CPdfFile;
using pdfreader::metadata::CPdfXRef;
using pdfreader::metadata::CPdfXRefEntry;

struct MetadataSettings {
    bool exportXmp = false;
    bool exportXml = false;
    bool importXmp = false;
    bool importXml = false;
    bool removeInfo = false;
    bool removeXmp = false;
    std::string importXmlPath, importXmpPath, exportXmlPath, exportXmpPath;
    bool setInfo = false;
    // The eight texts in UTF-8.
    std::string title, author, subject, keywords, producer, created, modified, appliaction;
};

struct MetadataRef {
    std::int32_t num = 0;
    std::int32_t gen = 0;
};

// Document-information entries by key (compared as bytes).
using InfoMap = std::map<std::string, RawValue>;

class CMetadataJob {
public:
    CMetadataJob();
    virtual ~CMetadataJob();

    // Throws CPdfException for the failures it reports.
    void Run();

    std::string inputPath;
    std::string outputPath;
    MetadataSettings settings;

private:
    CMetadataJob(const CMetadataJob&) = delete;
    CMetadataJob& operator=(const CMetadataJob&) = delete;

    enum class Rules { Remove, Modify };

    // What became of an input object in the rewrite.
    enum class Copied : unsigned char { No, Written, Dropped };

    void Rewrite(Rules rules);
    void CopyObjects(Rules rules, const MetadataRef& metadata);
    // Every object the output's trailer names or reaches must have been
    // written (or dropped on purpose); throws for the first that was not.
    void CheckReachableObjectsWritten(const MetadataRef& metadata);
    // Writes object i in place of its text; false when it is dropped.
    bool WriteObject(Rules rules, std::int32_t i, std::vector<unsigned char>& text, const MetadataRef& metadata);
    // Writes the info or metadata object the file lacks, and gives the
    // catalog its reference.
    void PlanMissingObjects(Rules rules, MetadataRef& metadata);
    void WriteMissingObjects(const MetadataRef& metadata);
    std::int32_t AddEntry();
    void MarkWritten(std::int32_t num, std::int32_t gen, std::int32_t offset);
    // An object's text; a stream's runs through the "endobj" after its
    // Length, not the first "endobj" in its data. Empty when the object
    // cannot be read: no text, or a text that is another object's.
    std::vector<unsigned char> ObjectText(std::int32_t i, bool& isObjectStream);
    // Whether object num is in use in the input.
    bool InUse(std::int32_t num) const;
    bool IsEncrypted() const;
    // "/Encrypt" and "/ID" of the newest trailer, as they stand.
    std::string EncryptionEntries();
    void CopyHeader();
    void WriteXrefTable();
    void WriteTrailer(std::int64_t xrefStart);
    MetadataRef FindMetadataRef();
    void OpenInputFile();
    // The raw text of object num ("" when it has none); throws when the
    // object is in use but cannot be read.
    std::string RawText(std::int32_t num);
    void OpenOutputFile();
    std::int32_t OutputPosition();
    void Write(const void* bytes, size_t length);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    void CloseFiles();

    // Document information (XML export and import, properties).
    void ExportInfoXml();
    void WriteInfoFromXml();
    void WriteInfoFromProperties();
    InfoMap ReadInfoMap();
    void WriteInfoObject(const InfoMap& entries);
    // XMP metadata.
    void ExportXmp();
    void WriteXmpFromFile(const MetadataRef& metadata);
    // Writes an export file whole, or throws and leaves none.
    void WriteExportFile(const std::string& path, const char* what, const std::string& contents);

    FILE* inputFile = nullptr;
    // The rewritten file while it is written; it takes the output path only
    // once it is complete.
    platform::WholeFileWriter output;
    FILE* outputFile = nullptr;
    std::int32_t infoNum = 0, infoGen = 0;
    std::int32_t rootNum = 0, rootGen = 0;
    const std::vector<CPdfXRefEntry>* entries = nullptr;
    CPdfFile reader;
    CPdfXRef* xref = nullptr;
    std::vector<CPdfXRefEntry> newEntries;
    // By input object number: what the copy did, and the references of
    // each written object's text.
    std::vector<Copied> copied;
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> references;
    bool infoWritten = false;
    // An Info the file lacked, numbered past the input's table.
    bool infoAdded = false;
    bool xmpWritten = false;
    // A metadata reference added to the catalog, or 0.
    std::int32_t addedMetadataNum = 0;
    std::string encryptionEntries;
};

// The text an Info value is exported as.
std::string ExportText(const RawValue& value);

// Whether two paths name one file (links and hard links included).
bool SameFile(const std::string& a, const std::string& b);

// Position of the first occurrence of pattern at or after start, or the
// buffer's size when there is none (an empty pattern matches at start).
size_t FindBytesInBuffer(const std::vector<unsigned char>& buffer, const std::string& pattern, size_t start = 0);
// Replaces buffer[first, last) by replacement.
void ReplaceBytesInBuffer(std::vector<unsigned char>& buffer, size_t first, size_t last, const std::string& replacement);

}  // namespace metadex
