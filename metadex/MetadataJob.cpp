/*
 * Carries out one metadata job on a PDF: Run exports first, then makes at most one rewritten copy
 * of the file. Rewrite keeps the object numbers of the input, so references stay valid without
 * being edited, and puts new objects after them. It plans added objects, copies or replaces the
 * old ones, writes what is still absent, checks that nothing reachable was lost, and only then
 * writes the table and trailer and commits. The arrays newEntries, copied and references, indexed
 * by object number, carry the state between these steps.
 */
#include "metadex/MetadataJob.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "reader/StdoutWriter.h"

namespace metadex {

using pdfreader::metadata::CPdfDict;
using pdfreader::metadata::CPdfObject;
using pdfreader::metadata::ePdfXRefCompressed;
using pdfreader::metadata::ePdfXRefFree;
using pdfreader::metadata::ePdfXRefUncompressed;
using pdfreader::metadata::ReadRawObjectText;
using pdfreader::metadata::WriteToStdout;

// False when either path cannot be examined, so an output that does not exist yet never counts as
// the input. Comparing device and inode also catches links and different spellings of one path.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Gives the position of the first match at or after start, or the buffer's size when there is
// none; callers test for a result below size().
size_t FindBytesInBuffer(const std::vector<unsigned char>& buffer, const std::string& pattern, size_t start)
{
    // An iterator past the end would be undefined, so such a start is answered before the search.
    if (start >= buffer.size())
        return pattern.empty() ? std::min(start, buffer.size()) : buffer.size();
    const auto found = std::search(buffer.begin() + static_cast<std::ptrdiff_t>(start), buffer.end(), pattern.begin(),
                                   pattern.end());
    return static_cast<size_t>(found - buffer.begin());
}

// Replaces the bytes from first up to, but not including, last. With first equal to last it only
// inserts, which is how WriteObject adds a key to the catalog.
void ReplaceBytesInBuffer(std::vector<unsigned char>& buffer, size_t first, size_t last, const std::string& replacement)
{
    last = std::min(last, buffer.size());
    first = std::min(first, last);
    buffer.erase(buffer.begin() + static_cast<std::ptrdiff_t>(first), buffer.begin() + static_cast<std::ptrdiff_t>(last));
    buffer.insert(buffer.begin() + static_cast<std::ptrdiff_t>(first), replacement.begin(), replacement.end());
}

CMetadataJob::CMetadataJob() = default;

CMetadataJob::~CMetadataJob()
{
    CloseFiles();
    reader.Close();
}

// An output not yet committed is dropped: a failed run leaves none.
void CMetadataJob::CloseFiles()
{
    if (inputFile)
        std::fclose(inputFile);
    // Cleared so that a second call does nothing: Rewrite closes the files itself and the
    // destructor does so again.
    inputFile = nullptr;
    output.Discard();
    outputFile = nullptr;
}

void CMetadataJob::Run()
{
    // The reader must stay open for the whole job, as xref and entries point into what it loaded.
    // Rewrite closes it at the end, so nothing may follow a rewrite here.
    reader.Open(inputPath.c_str());
    xref = reader.GetXRef();
    rootNum = xref->GetRootNum();
    rootGen = xref->GetRootGen();
    infoNum = xref->GetInfoNum();
    infoGen = xref->GetInfoGen();
    entries = &xref->GetEntries();

    const MetadataSettings& s = settings;
    // Exports take precedence: when one is asked for, imports and property changes are not made.
    // Both exports come before a removal, so they show the metadata as the input holds it.
    if (s.exportXml || s.exportXmp) {
        if (s.exportXml)
            ExportInfoXml();
        if (s.exportXmp)
            ExportXmp();
        if (s.removeInfo || s.removeXmp)
            Rewrite(Rules::Remove);
    } else if (s.importXml || s.importXmp || s.setInfo) {
        // Written into an encrypted file, the new texts would be read as
        // encrypted ones.
        if (IsEncrypted())
            throw CPdfException("PDF file is encrypted");
        Rewrite(Rules::Modify);
    } else if (s.removeInfo || s.removeXmp) {
        Rewrite(Rules::Remove);
    }
}

void CMetadataJob::OpenInputFile()
{
    if (inputFile)
        return;
    inputFile = std::fopen(inputPath.c_str(), "rb");
    if (!inputFile)
        throw CPdfException("Input file open error");
}

// Object 0 heads the free list and is never a real object, so it is refused along with numbers
// outside the table.
bool CMetadataJob::InUse(std::int32_t num) const
{
    return num > 0 && static_cast<size_t>(num) < entries->size() &&
           (*entries)[static_cast<size_t>(num)].type != ePdfXRefFree;
}

// An unused number gives an empty string, which callers can take as no object; an object in use
// that yields no bytes throws, so that damage is not mistaken for absence.
std::string CMetadataJob::RawText(std::int32_t num)
{
    if (!InUse(num))
        return std::string();
    bool isObjectStream = false;
    const std::vector<unsigned char> text = ObjectText(num, isObjectStream);
    if (text.empty())
        throw CPdfException(("Can't read object " + std::to_string(num)).c_str());
    return std::string(text.begin(), text.end());
}

void CMetadataJob::OpenOutputFile()
{
    // Writing over the input would lose it before it is read.
    if (SameFile(inputPath, outputPath) || output.Open(outputPath) != 0) {
        CloseFiles();
        reader.Close();
        throw CPdfException("Output file create error");
    }
    outputFile = output.Stream();
}

void CMetadataJob::Write(const void* bytes, size_t length)
{
    // A zero length is skipped, since the data pointer of an empty vector may be null.
    if (length && std::fwrite(bytes, 1, length, outputFile) != length)
        throw CPdfException("Output file write error");
}

std::int32_t CMetadataJob::OutputPosition()
{
    // The table holds 32-bit offsets; a larger file cannot be described.
    const std::int64_t position = ftello(outputFile);
    // ftello reports failure as -1, which must not end up in the table as an offset.
    if (position < 0 || position > INT32_MAX)
        throw CPdfException("Output file write error");
    return static_cast<std::int32_t>(position);
}

void CMetadataJob::Rewrite(Rules rules)
{
    OpenInputFile();
    // Run refuses encrypted files for Modify, so this branch serves removals.
    if (IsEncrypted()) {
        // Objects taken out of object streams would lose the encryption
        // their strings need; the file's own objects keep theirs.
        for (const CPdfXRefEntry& entry : *entries)
            if (entry.type == ePdfXRefCompressed)
                throw CPdfException("PDF file is encrypted");
        encryptionEntries = EncryptionEntries();
    }
    // Every number of the input starts as free and becomes used only once its object is written.
    // AddEntry later extends newEntries alone; copied and references keep the size of the input's
    // table.
    newEntries.assign(entries->size(), CPdfXRefEntry{0, 0, ePdfXRefFree});
    copied.assign(entries->size(), Copied::No);
    references.assign(entries->size(), {});
    OpenOutputFile();
    WriteToStdout((", output file: " + outputPath).c_str());
    CopyHeader();
    MetadataRef metadata = FindMetadataRef();
    // Must precede the copying, because the catalog is written there and has to name the number of
    // an added metadata object.
    PlanMissingObjects(rules, metadata);
    CopyObjects(rules, metadata);
    if (rules == Rules::Modify)
        WriteMissingObjects(metadata);
    // Throws before the commit, so an incomplete copy never becomes the output file.
    CheckReachableObjectsWritten(metadata);

    const std::int64_t xrefStart = OutputPosition();
    WriteXrefTable();
    WriteTrailer(xrefStart);
    outputFile = nullptr;
    // The error is kept until the files and the reader are closed, then thrown.
    const int error = output.Commit();
    CloseFiles();
    reader.Close();
    if (error)
        throw CPdfException("Output file write error");
}

// Returns the new object's number. With 12 entries in the table, numbered 0 to 11, the first call
// gives 12 and the next 13.
std::int32_t CMetadataJob::AddEntry()
{
    newEntries.push_back(CPdfXRefEntry{0, 0, ePdfXRefFree});
    return static_cast<std::int32_t>(newEntries.size() - 1);
}

void CMetadataJob::MarkWritten(std::int32_t num, std::int32_t gen, std::int32_t offset)
{
    newEntries[static_cast<size_t>(num)] = CPdfXRefEntry{offset, gen, ePdfXRefUncompressed};
    // Added objects lie past the end of copied and have no state there.
    if (static_cast<size_t>(num) < copied.size())
        copied[static_cast<size_t>(num)] = Copied::Written;
}

void CMetadataJob::PlanMissingObjects(Rules rules, MetadataRef& metadata)
{
    if (rules != Rules::Modify)
        return;
    if ((settings.setInfo || settings.importXml) && infoNum == 0) {
        infoNum = AddEntry();
        infoAdded = true;
        infoGen = 0;
    }
    if (settings.importXmp && metadata.num == 0) {
        metadata.num = addedMetadataNum = AddEntry();
        metadata.gen = 0;
    }
}

// Covers both the objects planned as new and existing numbers that CopyObjects passed over, such
// as an Info whose entry is free. The written flags keep an object from being written twice.
void CMetadataJob::WriteMissingObjects(const MetadataRef& metadata)
{
    if ((settings.setInfo || settings.importXml) && !infoWritten && infoNum > 0 &&
        static_cast<size_t>(infoNum) < newEntries.size()) {
        // Taken before the write, since the table needs the position where the object begins.
        const std::int32_t offset = OutputPosition();
        if (settings.setInfo)
            WriteInfoFromProperties();
        else
            WriteInfoFromXml();
        MarkWritten(infoNum, infoGen, offset);
    }
    if (settings.importXmp && !xmpWritten && metadata.num > 0 && static_cast<size_t>(metadata.num) < newEntries.size()) {
        const std::int32_t offset = OutputPosition();
        WriteXmpFromFile(metadata);
        MarkWritten(metadata.num, metadata.gen, offset);
    }
}

void CMetadataJob::CopyObjects(Rules rules, const MetadataRef& metadata)
{
    const auto count = static_cast<std::int32_t>(entries->size());
    for (std::int32_t i = 0; i < count; ++i) {
        const CPdfXRefEntry& entry = (*entries)[static_cast<size_t>(i)];
        if (entry.type == ePdfXRefFree)
            continue;
        bool isObjectStream = false;
        std::vector<unsigned char> text = ObjectText(i, isObjectStream);
        // The state stays Copied::No; CheckReachableObjectsWritten decides later whether the loss
        // matters.
        if (text.empty())
            continue;
        // An object stream is only a container: its members have entries of their own in this loop
        // and are written as plain objects.
        if (isObjectStream) {
            copied[static_cast<size_t>(i)] = Copied::Dropped;
            continue;
        }
        // The references of the input's text: a replaced Info keeps the
        // old entries' values, and those the rewrite adds lead to objects
        // it writes itself.
        std::vector<std::pair<std::int32_t, std::int32_t>> textReferences =
            ObjectReferences(std::string(text.begin(), text.end()));
        CPdfXRefEntry& written = newEntries[static_cast<size_t>(i)];
        written.offset = OutputPosition();
        const bool kept = WriteObject(rules, i, text, metadata);
        written.type = kept ? ePdfXRefUncompressed : ePdfXRefFree;
        // An object inside an object stream has generation 0 by definition, whatever its entry
        // holds in gen.
        written.gen = entry.type == ePdfXRefCompressed ? 0 : entry.gen;
        copied[static_cast<size_t>(i)] = kept ? Copied::Written : Copied::Dropped;
        if (kept)
            references[static_cast<size_t>(i)] = std::move(textReferences);
    }
}

// Walks the references from the catalog, the Info and the encryption dictionary, and throws when
// one leads to an object the input has but the copy lacks. Unreadable objects that nothing reaches
// are let pass.
void CMetadataJob::CheckReachableObjectsWritten(const MetadataRef& metadata)
{
    struct Reference {
        std::int32_t num, gen;
        // The catalog and the encryption dictionary must be there; other
        // references may lead to nothing, as they do in the input.
        bool required;
    };
    std::vector<Reference> pending = {{rootNum, rootGen, true}};
    // An added Info is left out because its number lies past the input's table and would fail the
    // range check below.
    if (infoNum != 0 && (!settings.removeInfo || infoWritten) && !infoAdded)
        pending.push_back({infoNum, infoGen, false});
    if (const CPdfDict* trailer = xref->GetTrailer().GetDict(); trailer && !encryptionEntries.empty()) {
        CPdfObject encrypt;
        trailer->LookupNF("Encrypt", encrypt);
        if (encrypt.IsRef())
            pending.push_back({encrypt.GetRefNum(), encrypt.GetRefGen(), true});
    }
    std::vector<bool> seen(entries->size(), false);
    while (!pending.empty()) {
        const Reference ref = pending.back();
        pending.pop_back();
        // A number past the table, or one no section lists, shows a table
        // that lost objects.
        if (ref.num < 0 || static_cast<size_t>(ref.num) >= entries->size())
            throw CPdfException(("Can't read object " + std::to_string(ref.num)).c_str());
        // Objects the rewrite drops need no reading.
        if ((ref.num == metadata.num && settings.removeXmp) || (ref.num == infoNum && settings.removeInfo && !infoWritten))
            continue;
        const size_t at = static_cast<size_t>(ref.num);
        const CPdfXRefEntry& entry = (*entries)[at];
        const bool sameGen = ref.gen == (entry.type == ePdfXRefCompressed ? 0 : entry.gen);
        if (copied[at] != Copied::No && sameGen) {
            // Following an object's references once is enough, and it ends cycles such as a page
            // and its parent pointing at each other.
            if (!seen[at] && copied[at] == Copied::Written)
                for (const auto& [num, gen] : references[at])
                    pending.push_back({num, gen, false});
            seen[at] = true;
            continue;
        }
        // A free entry, or another generation, is null in the input too.
        const bool nullInInput = entry.type == ePdfXRefFree ? entry.offset != -1 : !sameGen;
        // If entry 7 is in use with generation 0 but was not copied, "7 0 R" throws, while "7 1 R"
        // passes as null unless it is required.
        if (ref.required || !nullInInput)
            throw CPdfException(("Can't read object " + std::to_string(ref.num)).c_str());
    }
}

// Writes object i as copied, edited or replaced, and returns whether it is in the output.
// Replacements are tried before removals, so new Info or XMP is written even when removing the old
// is also asked for.
bool CMetadataJob::WriteObject(Rules rules, std::int32_t i, std::vector<unsigned char>& text,
                               const MetadataRef& metadata)
{
    const MetadataSettings& s = settings;
    if (rules == Rules::Modify) {
        if (s.setInfo && i == infoNum) {
            WriteInfoFromProperties();
            // Sets the flag and returns true in one step; WriteTrailer keeps /Info because of it.
            return infoWritten = true;
        }
        if (s.importXml && i == infoNum) {
            WriteInfoFromXml();
            return infoWritten = true;
        }
        if (s.importXmp && i == metadata.num) {
            WriteXmpFromFile(metadata);
            return xmpWritten = true;
        }
        if (addedMetadataNum != 0 && i == rootNum) {
            const size_t open = FindBytesInBuffer(text, "<<");
            // Goes right after the opening brackets: with number 13, "<< /Type /Catalog" becomes
            // "<< /Metadata 13 0 R /Type /Catalog".
            if (open < text.size())
                ReplaceBytesInBuffer(text, open + 2, open + 2, " /Metadata " + std::to_string(addedMetadataNum) + " 0 R");
        }
    }
    if (s.removeInfo && i == infoNum)
        return false;
    if (s.removeXmp && i == metadata.num)
        return false;
    // An imported metadata object keeps the catalog's reference to it.
    const bool importsXmp = rules == Rules::Modify && s.importXmp;
    if (s.removeXmp && !importsXmp && i == rootNum && metadata.num != 0) {
        const size_t key = FindBytesInBuffer(text, "/Metadata");
        if (key < text.size()) {
            // Skips the 9 characters of the key, then its value up to the next key or closing
            // bracket: "/Metadata 5 0 R/Pages 2 0 R" becomes " /Pages 2 0 R".
            size_t end = key + 9;
            while (end < text.size() && text[end] != '/' && text[end] != '>')
                ++end;
            ReplaceBytesInBuffer(text, key, end, " ");
        }
    }
    Write(text.data(), text.size());
    return true;
}

// Copies what precedes the first object, which includes the version line. Its length is the lowest
// offset of an uncompressed object.
void CMetadataJob::CopyHeader()
{
    std::int64_t first = 0;
    for (size_t i = 1; i < entries->size(); ++i) {
        const CPdfXRefEntry& entry = (*entries)[i];
        if (entry.type == ePdfXRefUncompressed && entry.offset > 0 && (first == 0 || entry.offset < first))
            first = entry.offset;
    }
    std::vector<unsigned char> header(static_cast<size_t>(first));
    if (fseeko(inputFile, static_cast<off_t>(xref->GetStart()), SEEK_SET) != 0)
        throw CPdfException("Input file read error");
    // A short read shrinks the header to the bytes really read.
    header.resize(std::fread(header.data(), 1, header.size(), inputFile));
    Write(header.data(), header.size());
}

void CMetadataJob::WriteXrefTable()
{
    char line[64];
    std::snprintf(line, sizeof line, "xref\n0 %zu%c", newEntries.size(), 13);
    Write(line);
    Write("0000000000 65535 f \r");
    for (size_t k = 1; k < newEntries.size(); ++k) {
        const CPdfXRefEntry& entry = newEntries[k];
        // An entry must be exactly 20 bytes, as readers find one by multiplying its number: 10
        // digits, a space, 5 digits, a space, the letter, a space and the carriage return. Offset
        // 1234 gives "0000001234 00000 n".
        std::snprintf(line, sizeof line, "%010d %05d %c \r", static_cast<int>(entry.offset), static_cast<int>(entry.gen),
                      entry.type != ePdfXRefFree ? 'n' : 'f');
        Write(line);
    }
}

void CMetadataJob::WriteTrailer(std::int64_t xrefStart)
{
    std::string text = "trailer\n<<\n/Size " + std::to_string(newEntries.size()) + "\n";
    text += "/Root " + std::to_string(rootNum) + " " + std::to_string(rootGen) + " R\n";
    // The same condition decides in CheckReachableObjectsWritten whether Info is followed; the two
    // must agree, or the trailer could name an unchecked object.
    if (infoNum != 0 && (!settings.removeInfo || infoWritten))
        text += "/Info " + std::to_string(infoNum) + " " + std::to_string(infoGen) + " R\n";
    text += encryptionEntries;
    text += ">>\nstartxref\n" + std::to_string(xrefStart) + "\n%%EOF";
    Write(text);
}

// Callers read num 0 as no metadata object. That covers a catalog that cannot be read as a
// dictionary and a Metadata value that is not a reference.
MetadataRef CMetadataJob::FindMetadataRef()
{
    MetadataRef result;
    CPdfObject catalog;
    xref->Fetch(rootNum, rootGen, catalog);
    if (catalog.IsDict()) {
        CPdfObject value;
        // LookupNF leaves the reference unresolved; the number is wanted here, not the stream it
        // leads to.
        catalog.GetDict()->LookupNF("Metadata", value);
        if (value.IsRef()) {
            result.num = value.GetRefNum();
            result.gen = value.GetRefGen();
        }
    }
    return result;
}

}  // namespace metadex
