#pragma once
// Helpers of the reader tests: a small PDF writer, zlib compression and
// the qpdf command.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reader/PdfReader.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace readertest {

using namespace pdfreader::TL_READER_NAMESPACE;

constexpr bool kMetadataBuild = TL_READER_IS_METADATA;

// Bytes in an anonymous temporary file, for streams and parsers.
class ByteFile {
 public:
  explicit ByteFile(const std::string& bytes);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  FILE* Handle() const { return m_file; }
  // A file stream on the bytes (one reference).
  CPdfStream* NewStream(int64_t start = 0, bool limited = false, int64_t length = 0) const;

 private:
  FILE* m_file;
};

// Every token the lexer gives for bytes, described as text ("int:5",
// "real:0.5", "str:AB", "name:A", "cmd:obj", "bool:1", "null", "err"),
// up to the end of input.
std::vector<std::string> Tokens(const std::string& bytes);
// The first object the parser gives for bytes, with the file it was read
// from (streams read from it later).
struct ParsedObject {
  explicit ParsedObject(const std::string& bytes, CPdfXRef* xref = nullptr);
  ByteFile file;
  CPdfObject obj;
};
std::string Describe(const CPdfObject& obj);
// The bytes a stream gives up to its end (at most 1 GiB).
std::string ReadAll(CPdfStream* stream);

// zlib format, as the Flate filter expects.
std::string Deflate(const std::string& data);

// A classic PDF: objects by number, each body written as "n 0 obj\n" body
// "\nendobj\n"; a table listing them, and a trailer holding Size, the
// given entries and Root.
struct PdfSpec {
  std::string prefix;  // bytes before the header
  std::map<int, std::string> objects;
  std::string trailerExtra;  // more trailer entries, e.g. "/Info 3 0 R"
  int root = 1;
};
std::string BuildPdf(const PdfSpec& spec);

// Appends an incremental update to pdf: the objects, a table for them
// with Prev pointing at the previous table, and the trailer.
std::string AppendUpdate(const std::string& pdf, const std::map<int, std::string>& objects,
                         const std::string& trailerExtra = "", int root = 1);

// A PDF whose table is a cross-reference stream (number = highest object
// + 1): objects in the file by number, and entries of compressed objects
// (number -> object stream number and index). Entry fields are written
// with widths w; the stream dictionary gets Size, Root, W and dictExtra;
// with png the entries are Flate-compressed under the PNG Up predictor.
struct XRefStreamSpec {
  std::map<int, std::string> objects;
  std::map<int, std::pair<int, int>> compressed;
  int w[3] = {1, 4, 2};
  std::string dictExtra;  // e.g. "/Index [0 3]"
  bool png = false;
  int root = 1;
};
std::string BuildXRefStreamPdf(const XRefStreamSpec& spec);

// The body of an object stream holding the objects in order, with First
// and the offsets as they fall; extraDict goes into its dictionary.
std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects,
                             const std::string& extraDict = "");

// A stream object's body: dictionary entries, then the data.
std::string StreamBody(const std::string& dictEntries, const std::string& data);

// A simple document of the given number of pages (catalog 1, pages 2).
std::string SimpleDocument(int pages);

// qpdf's page count of a file, or -1 when qpdf gives none.
int QpdfPageCount(const std::string& path);

// Writes bytes to a file of dir and opens it; the exception message, or ""
// when the file opened. Standard output of the open is dropped.
std::string OpenMessage(const std::string& bytes, CPdfFile& file, const TempDir& dir);

// The folder of the shared test corpus ("" when it is not there).
std::string CorpusDir();

// Opens and reads every object of an open file: fetch, raw text; what the
// metadata module does with the reader. Gives how many objects fetched.
int WalkAllObjects(CPdfFile& file, int maxObjects);

}  // namespace readertest
