/*
 * Builds small PDF files in memory and turns what the reader makes of them into short texts that
 * tests can compare. Object bodies are appended first while their offsets are noted in a map, and
 * the cross-reference data is written from that map afterwards, as a classic table or as a binary
 * stream. Bytes that are no whole file go through a temporary file straight to the parser. Whole
 * files are written to a test's directory, and a failure to open comes back as its message.
 */
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/classic_pdf.h"

namespace readertest {

std::string Deflate(const std::string& data) {
  // compress2 takes size as the room available, here the worst case, and sets it to the bytes
  // written, so the string is cut to it afterwards.
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  out.resize(size);
  return out;
}

ByteFile::ByteFile(const std::string& bytes) : m_file(std::tmpfile()) {
  if (!m_file) throw std::runtime_error("tmpfile failed");
  std::fwrite(bytes.data(), 1, bytes.size(), m_file);
  // C requires a flush or a seek between writing to a FILE and reading from it.
  std::fflush(m_file);
}

// Streams from NewStream are given this same FILE, so they must be done before this runs.
ByteFile::~ByteFile() { std::fclose(m_file); }

CPdfStream* ByteFile::NewStream(int64_t start, bool limited, int64_t length) const {
  CPdfObject noDict;
  noDict.InitNull();
  return CPdfFileStream::Create(m_file, start, limited, length, noDict);
}

// Arrays and dictionaries show only their length, so a test that cares about the contents has to
// look inside.
std::string Describe(const CPdfObject& obj) {
  switch (obj.GetType()) {
    case ePdfBool: return std::string("bool:") + (obj.GetBool() ? "1" : "0");
    case ePdfInt: return "int:" + std::to_string(obj.GetInt());
    case ePdfReal: {
      std::ostringstream out;
      // An output stream prints 5 where std::to_string would give 5.000000.
      out << "real:" << obj.GetReal();
      return out.str();
    }
    case ePdfString: return std::string("str:") + obj.GetString();
    case ePdfName: return std::string("name:") + obj.GetName();
    case ePdfNull: return "null";
    case ePdfArray: return "array:" + std::to_string(obj.GetArray()->GetLength());
    case ePdfDict: return "dict:" + std::to_string(obj.GetDict()->GetLength());
    case ePdfStream: return "stream";
    case ePdfRef: return "ref:" + std::to_string(obj.GetRefNum()) + "," + std::to_string(obj.GetRefGen());
    case ePdfCmd: return std::string("cmd:") + obj.GetCmd();
    case ePdfError: return "err";
    case ePdfEof: return "eof";
    case ePdfNone: return "none";
  }
  return "?";
}

std::string ReadAll(CPdfStream* stream) {
  std::string out;
  // The size is checked first, so an endless stream stops after 1 GiB without another read.
  for (int c; out.size() < (size_t(1) << 30) && (c = stream->GetChar()) >= 0;) {
    out.push_back(char(c));
  }
  return out;
}

std::vector<std::string> Tokens(const std::string& bytes) {
  // The parser reads two tokens ahead when it is made: two nulls in front
  // leave the lexer at the first byte under test.
  ByteFile file("null null " + bytes);
  CPdfParser parser(nullptr, file.NewStream());
  std::vector<std::string> tokens;
  for (int i = 0; i < 1000; ++i) {
    CPdfObject token;
    parser.GetToken(token);
    if (token.IsEof()) break;
    tokens.push_back(Describe(token));
  }
  return tokens;
}

ParsedObject::ParsedObject(const std::string& bytes, CPdfXRef* xref) : file(bytes) {
  // The parser goes away with this constructor, but obj may be a stream that still reads the file,
  // which is why the file is a member. If GetObj throws, the finished members are destroyed.
  CPdfParser parser(xref, file.NewStream());
  parser.GetObj(obj);
}

namespace {

std::string XrefSection(const std::map<int, long>& offsets) {
  std::string out = "xref\n";
  // One subsection per run of consecutive numbers.
  auto it = offsets.begin();
  while (it != offsets.end()) {
    auto runEnd = it;
    int count = 0;
    // Objects 0, 1, 2 and 5 give the headers "0 3" and "5 1": a run ends at the first number that
    // is not start plus count.
    while (runEnd != offsets.end() && runEnd->first == it->first + count) {
      ++runEnd;
      ++count;
    }
    out += std::to_string(it->first) + " " + std::to_string(count) + "\n";
    for (; it != runEnd; ++it) {
      char line[32];
      // Either form gives a row of exactly 20 bytes, the blank before the line end included, as
      // the format demands.
      if (it->first == 0) {
        std::snprintf(line, sizeof line, "%010d 65535 f \n", 0);
      } else {
        std::snprintf(line, sizeof line, "%010ld 00000 n \n", it->second);
      }
      out += line;
    }
  }
  return out;
}

std::string Trailer(int size, const std::string& extra, int root, long xrefOffset) {
  return "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) +
         " 0 R " + extra + " >>\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
}

void AppendObjects(std::string& pdf, size_t headerAt, const std::map<int, std::string>& objects,
                   std::map<int, long>& offsets) {
  for (const auto& [num, body] : objects) {
    // Taken before the object is added, and counted from the header: byte 120 behind a 100-byte
    // prefix is noted as 20.
    offsets[num] = long(pdf.size() - headerAt);
    pdf += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
}

}  // namespace

std::string BuildPdf(const PdfSpec& spec) {
  std::string pdf = spec.prefix + kClassicPdfHeader;
  const size_t headerAt = spec.prefix.size();
  std::map<int, long> offsets{{0, 0}};
  AppendObjects(pdf, headerAt, spec.objects, offsets);
  const long xrefAt = long(pdf.size() - headerAt);
  pdf += XrefSection(offsets);
  const int size = offsets.rbegin()->first + 1;
  pdf += Trailer(size, spec.trailerExtra, spec.root, xrefAt);
  return pdf;
}

std::string AppendUpdate(const std::string& pdf, const std::map<int, std::string>& objects,
                         const std::string& trailerExtra, int root) {
  const size_t headerAt = pdf.find("%PDF-");
  const size_t lastStart = pdf.rfind("startxref");
  // Ten characters are "startxref" and its line end. The input must hold both a header and a
  // startxref.
  const long prev = std::atol(pdf.c_str() + lastStart + 10);
  std::string out = pdf;
  // Unlike in BuildPdf, object 0 is left out, so the new table lists just the changed objects. At
  // least one is needed for the highest number below.
  std::map<int, long> offsets;
  AppendObjects(out, headerAt, objects, offsets);
  const long xrefAt = long(out.size() - headerAt);
  out += XrefSection(offsets);
  int size = offsets.rbegin()->first + 1;
  const size_t sizeAt = pdf.rfind("/Size ");
  // Replacing only object 2 in a file of /Size 6 would give 3 and leave out the later objects, so
  // the larger size is kept.
  if (sizeAt != std::string::npos) size = std::max(size, std::atoi(pdf.c_str() + sizeAt + 6));
  out += Trailer(size, trailerExtra + " /Prev " + std::to_string(prev), root, xrefAt);
  return out;
}

std::string StreamBody(const std::string& dictEntries, const std::string& data) {
  // The length counts the data alone, not the line end in front of endstream.
  return "<< /Length " + std::to_string(data.size()) + " " + dictEntries + " >>\nstream\n" + data +
         "\nendstream";
}

std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects,
                             const std::string& extraDict) {
  std::string header, data;
  for (const auto& [num, body] : objects) {
    // Offsets count from /First, the end of this header: bodies "0" and "1" for objects 10 and 11
    // give "10 0 11 2 " and a /First of 10.
    header += std::to_string(num) + " " + std::to_string(data.size()) + " ";
    data += body + "\n";
  }
  return StreamBody("/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                        std::to_string(header.size()) + " " + extraDict,
                    header + data);
}

std::string BuildXRefStreamPdf(const XRefStreamSpec& spec) {
  std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, long> offsets;
  AppendObjects(pdf, 0, spec.objects, offsets);
  int last = offsets.empty() ? 0 : offsets.rbegin()->first;
  if (!spec.compressed.empty()) last = std::max(last, spec.compressed.rbegin()->first);
  const int xrefNum = last + 1;
  const long xrefAt = long(pdf.size());
  // The stream lists itself too, one number past the highest object.
  offsets[xrefNum] = xrefAt;

  auto field = [](std::string& out, long value, int width) {
    // Highest byte first. A value too large for the width loses its top: 65537 in two bytes is
    // stored as 1, and a width of 0 writes nothing.
    for (int i = width - 1; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xFF));
  };
  const int rowSize = spec.w[0] + spec.w[1] + spec.w[2];
  std::string rows;
  for (int num = 0; num <= xrefNum; ++num) {
    std::string row;
    if (offsets.count(num)) {
      field(row, 1, spec.w[0]);
      field(row, offsets[num], spec.w[1]);
      field(row, 0, spec.w[2]);
    } else if (spec.compressed.count(num)) {
      field(row, 2, spec.w[0]);
      field(row, spec.compressed.at(num).first, spec.w[1]);
      field(row, spec.compressed.at(num).second, spec.w[2]);
    } else {
      field(row, 0, spec.w[0]);
      field(row, 0, spec.w[1]);
      field(row, num == 0 ? 65535 : 0, spec.w[2]);
    }
    rows += row;
  }
  std::string dict = "/Type /XRef /Size " + std::to_string(xrefNum + 1) + " /Root " +
                     std::to_string(spec.root) + " 0 R /W [" + std::to_string(spec.w[0]) + " " +
                     std::to_string(spec.w[1]) + " " + std::to_string(spec.w[2]) + "] " +
                     spec.dictExtra;
  std::string data = rows;
  if (spec.png) {
    // Each row: filter type 2 (Up), then the difference to the row above.
    std::string encoded;
    std::string previous(size_t(rowSize), '\0');
    for (size_t at = 0; at < rows.size(); at += size_t(rowSize)) {
      encoded.push_back(2);
      for (int i = 0; i < rowSize; ++i) {
        // The difference is kept modulo 256, so a 5 below a 7 is stored as 254. The first row is
        // taken against zeros.
        encoded.push_back(char(rows[at + size_t(i)] - previous[size_t(i)]));
      }
      previous = rows.substr(at, size_t(rowSize));
    }
    data = Deflate(encoded);
    // Columns leaves out the filter byte that starts each row.
    dict += " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns " +
            std::to_string(rowSize) + " >>";
  }
  pdf += std::to_string(xrefNum) + " 0 obj\n" + StreamBody(dict, data) + "\nendobj\n";
  pdf += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  return pdf;
}

std::string SimpleDocument(int pages) {
  PdfSpec spec;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  spec.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  spec.objects[2] =
      "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages) + " >>";
  for (int i = 0; i < pages; ++i) {
    spec.objects[3 + i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
  }
  return BuildPdf(spec);
}

int QpdfPageCount(const std::string& path) {
  std::string out;
  const int status = RunProgram({"qpdf", "--show-npages", path}, &out, StandardError::Drop);
  // qpdf exits with 3 when it had only warnings, and the count is still printed.
  if (status != 0 && status != 3) return -1;
  return out.empty() ? -1 : std::atoi(out.c_str());
}

std::string OpenMessage(const std::string& bytes, CPdfFile& file, const TempDir& dir) {
  const std::string path = dir.Write("file.pdf", bytes);
  testing::internal::CaptureStdout();
  std::string message;
  try {
    file.Open(path.c_str());
  } catch (const CPdfException& e) {
    // Caught before the capture is ended, which must happen on failure too. An empty result means
    // the file opened.
    message = e.GetMessage();
  }
  testing::internal::GetCapturedStdout();
  return message;
}

std::string CorpusDir() {
#ifdef TL_CORPUS_DIR
  std::error_code ignored;
  if (std::filesystem::is_regular_file(std::string(TL_CORPUS_DIR) + "/manifest.tsv", ignored)) {
    return TL_CORPUS_DIR;
  }
#endif
  return "";
}

int WalkAllObjects(CPdfFile& file, int maxObjects) {
  CPdfXRef* xref = file.GetXRef();
  const std::vector<CPdfXRefEntry>& entries = xref->GetEntries();
  int fetched = 0;
  const int count = int(std::min<size_t>(entries.size(), size_t(maxObjects)));
  for (int num = 0; num < count; ++num) {
    // One try per object, so a damaged one doesn't keep the rest from being walked.
    try {
      CPdfObject obj;
      // For a compressed entry gen holds the index in its object stream, not a generation, so 0 is
      // asked for.
      xref->Fetch(num, entries[size_t(num)].type == ePdfXRefCompressed ? 0 : entries[size_t(num)].gen,
                  obj);
      if (!obj.IsNull()) ++fetched;
      if (CPdfDict* dict = obj.IsStream() ? obj.GetStream()->GetDict() : obj.GetDict()) {
        for (int i = 0; i < dict->GetLength(); ++i) {
          CPdfObject value;
          dict->Lookup(dict->GetKey(i), value);
        }
      }
      if (CPdfStream* stream = obj.GetStream()) {
        // At most 1 MiB of a stream is read, which bounds the time a damaged one can take.
        for (int i = 0; i < (1 << 20) && stream->GetChar() >= 0; ++i) {
        }
      }
      // The raw path is tried as well; an object counted above stays counted if this throws.
      ReadRawObjectText(file.GetFileHandle(), num, xref, entries);
    } catch (const CPdfException&) {
      // Damaged objects are expected; only crashes and leaks matter here.
    }
  }
  return fetched;
}

}  // namespace readertest
