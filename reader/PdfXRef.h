#pragma once
// Cross-reference table of one open PDF file: read from the newest section
// to the oldest, then used to fetch any object by number and generation.
#include <cstdint>
#include <memory>
#include <vector>

#include "reader/PdfObject.h"

TL_READER_BEGIN

class CPdfObjectStream;
class CPdfParser;
class CPdfRawObjectStream;
class CPdfStream;

enum EPdfXRefEntryType : int32_t {
  ePdfXRefFree = 0,
  ePdfXRefUncompressed = 1,
  ePdfXRefCompressed = 2
};

struct CPdfXRefEntry {
  // In the file: offset from the header. Compressed: the object stream's
  // number. Unset: -1.
  int32_t offset = -1;
  // Generation; for a compressed object its index in the object stream.
  int32_t gen = 0;
  int32_t type = ePdfXRefFree;
};

class CPdfXRef {
 public:
  CPdfXRef();
  virtual ~CPdfXRef();

  // Reads the whole table from the base stream (kept, not owned); throws
  // CPdfException when it cannot be read.
  void Init(CPdfStream* base);
  // The object, or ePdfNull when it cannot be had; a number outside the
  // table throws "Corrupted PDF file".
  void Fetch(int32_t num, int32_t gen, CPdfObject& out);
  // Entries by object number, up to the highest number a section listed;
  // numbers past them up to GetSize() are unset.
  const std::vector<CPdfXRefEntry>& GetEntries() const { return m_entries; }
  // The table size: numbers from 0 to GetSize() - 1 can be fetched.
  int64_t GetSize() const { return m_size; }
  int32_t GetRootNum() const { return m_rootNum; }
  int32_t GetRootGen() const { return m_rootGen; }
  int32_t GetInfoNum() const { return m_infoNum; }
  int32_t GetInfoGen() const { return m_infoGen; }
  // The trailer dictionary as read (the newest section's).
  const CPdfObject& GetTrailer() const { return m_trailer; }
  // Offset of the header in the file; entry offsets count from there.
  int64_t GetStart() const { return m_start; }
  // The bytes of compressed object num inside its decoded object stream,
  // or nullptr. They stay valid until the next call for an object of
  // another object stream, or until the table goes.
  const unsigned char* GetRawObjectBytes(int32_t num, int32_t gen, int64_t& length);

 private:
  CPdfXRef(const CPdfXRef&) = delete;
  CPdfXRef& operator=(const CPdfXRef&) = delete;

  int64_t GetStartXRef();
  bool ReadXRef(int64_t& offset);
  bool ReadXRefTable(CPdfParser& parser, int64_t& offset);
  bool ReadXRefStream(CPdfStream* stream, int64_t& offset);
  void ReadXRefStreamSection(CPdfStream* stream, const int (&widths)[3], int64_t first,
                             int64_t count);
  void ReadHybridXRefStream(int64_t offset);
  // A stream (one reference) from offset, counted from the header, to the
  // end of the file: where a section or an object is read.
  CPdfStream* MakeStreamAt(int64_t offset);
  void Grow(int64_t size);
  void SetEntry(int64_t num, int32_t offset, int32_t gen, int32_t type);
  void FetchFromFile(int32_t num, int32_t gen, CPdfObject& out);
  void FetchCompressed(int32_t num, CPdfObject& out);

  CPdfStream* m_base = nullptr;
  int64_t m_start = 0;
  std::vector<CPdfXRefEntry> m_entries;
  // A Size or section count beyond the listed entries only raises the
  // table size; it allocates nothing.
  int64_t m_size = 0;
  int32_t m_rootNum = 0;
  int32_t m_rootGen = 0;
  int32_t m_infoNum = 0;
  int32_t m_infoGen = 0;
  CPdfObject m_trailer;
  std::unique_ptr<CPdfObjectStream> m_objectStream;
  std::unique_ptr<CPdfRawObjectStream> m_rawObjectStream;
  // Guards against fetches that lead back to themselves.
  std::vector<int32_t> m_objectsInFetch;
  std::vector<int32_t> m_objectStreamsInBuild;
  int m_fetchDepth = 0;
};

TL_READER_END
