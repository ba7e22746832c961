#include "reader/PdfXRef.h"

#include <algorithm>
#include <set>

#include "reader/PdfDict.h"
#include "reader/PdfException.h"
#include "reader/PdfObjectStream.h"
#include "reader/PdfParser.h"
#include "reader/PdfStream.h"
#include "reader/ReaderLimits.h"

TL_READER_BEGIN

namespace {

// Adds a value to a list for the length of a scope.
class ScopedEntry {
 public:
  ScopedEntry(std::vector<int32_t>& list, int32_t value) : m_list(list) { list.push_back(value); }
  ~ScopedEntry() { m_list.pop_back(); }
  ScopedEntry(const ScopedEntry&) = delete;
  ScopedEntry& operator=(const ScopedEntry&) = delete;

 private:
  std::vector<int32_t>& m_list;
};

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

CPdfXRef::CPdfXRef() = default;

CPdfXRef::~CPdfXRef() = default;

void CPdfXRef::Init(CPdfStream* base) {
  m_base = base;
  m_start = base->GetStart();

  int64_t offset = GetStartXRef();
  if (offset == 0) throw CPdfException("PDF file was damaged");
  // A Prev that leads back into the chain ends it.
  std::set<int64_t> visited;
  for (;;) {
    visited.insert(offset);
    if (!ReadXRef(offset) || visited.count(offset)) break;
  }

  CPdfDict* trailer = m_trailer.GetDict();
  if (!trailer) throw CPdfException("PDF file was damaged");
  CPdfObject root;
  trailer->LookupNF("Root", root);
  if (!root.IsRef()) throw CPdfException("PDF file was damaged");
  m_rootNum = root.GetRefNum();
  m_rootGen = root.GetRefGen();

  CPdfObject info;
  trailer->LookupNF("Info", info);
  if (info.IsRef()) {
    m_infoNum = info.GetRefNum();
    m_infoGen = info.GetRefGen();
  }

  if (kReaderVariant == ReaderVariant::MainProgram) {
    CPdfObject encrypt;
    trailer->LookupNF("Encrypt", encrypt);
    if (encrypt.IsRef()) throw CPdfException("PDF file is encrypted");
  }
  trailer->SetXRef(this);
}

void CPdfXRef::Fetch(int32_t num, int32_t gen, CPdfObject& out) {
  if (num < 0 || num >= m_size) throw CPdfException("Corrupted PDF file");
  out.InitNull();
  // Fetches nested too deep (a Length that is a reference, object streams
  // inside object streams) give null instead of exhausting the stack.
  if (m_fetchDepth >= kMaxFetchDepth) return;
  ++m_fetchDepth;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{m_fetchDepth};

  if (size_t(num) >= m_entries.size()) return;
  const CPdfXRefEntry entry = m_entries[size_t(num)];
  if (entry.type == ePdfXRefUncompressed) {
    if (gen == entry.gen) FetchFromFile(num, gen, out);
  } else if (entry.type == ePdfXRefCompressed) {
    if (gen == 0) FetchCompressed(num, out);
  }
}

void CPdfXRef::FetchFromFile(int32_t num, int32_t gen, CPdfObject& out) {
  const CPdfXRefEntry& entry = m_entries[size_t(num)];
  // An object being fetched that is asked for again (a stream whose Length
  // refers to itself) is null.
  if (entry.offset < 0 || Contains(m_objectsInFetch, num)) return;
  ScopedEntry inFetch(m_objectsInFetch, num);

  CPdfParser parser(this, MakeStreamAt(entry.offset));
  CPdfObject objNum, objGen, keyword;
  parser.GetObj(objNum);
  parser.GetObj(objGen);
  parser.GetObj(keyword);
  if (!objNum.IsInt() || objNum.GetInt() != num || !objGen.IsInt() || objGen.GetInt() != gen ||
      !keyword.IsCmd("obj")) {
    return;
  }
  parser.GetObj(out);
}

void CPdfXRef::FetchCompressed(int32_t num, CPdfObject& out) {
  const CPdfXRefEntry entry = m_entries[size_t(num)];
  if (!m_objectStream || m_objectStream->GetNumber() != entry.offset) {
    // An object stream that is being built cannot hold the objects it
    // needs for its own reading.
    if (Contains(m_objectStreamsInBuild, entry.offset)) return;
    m_objectStream.reset();
    std::unique_ptr<CPdfObjectStream> built;
    {
      ScopedEntry inBuild(m_objectStreamsInBuild, entry.offset);
      built = std::make_unique<CPdfObjectStream>(this, entry.offset);
    }
    m_objectStream = std::move(built);
  }
  m_objectStream->GetObject(entry.gen, num, out);
}

const unsigned char* CPdfXRef::GetRawObjectBytes(int32_t num, int32_t gen, int64_t& length) {
  length = 0;
  if (num < 0 || num >= m_size) {
    throw CPdfException(kReaderVariant == ReaderVariant::MainProgram
                            ? "Corrupted PDF file type 2"
                            : "Corrupted PDF file");
  }
  if (gen != 0 || size_t(num) >= m_entries.size()) return nullptr;
  const CPdfXRefEntry entry = m_entries[size_t(num)];
  if (!m_rawObjectStream || m_rawObjectStream->GetNumber() != entry.offset) {
    m_rawObjectStream.reset();
    m_rawObjectStream = std::make_unique<CPdfRawObjectStream>(this, entry.offset);
  }
  return m_rawObjectStream->GetObjectBytes(entry.gen, num, length);
}

TL_READER_END
