#include "reader/PdfObjectStream.h"

#include "reader/PdfDict.h"
#include "reader/PdfEmbedStream.h"
#include "reader/PdfParser.h"
#include "reader/PdfStream.h"
#include "reader/PdfXRef.h"

TL_READER_BEGIN

namespace {

// N and First of an object stream; false when either is unusable. More
// objects than the table has numbers cannot be told apart, so such an N
// is refused too.
bool ReadCountAndFirst(CPdfXRef* xref, CPdfStream* stream, int32_t& count, int32_t& first) {
  CPdfDict* dict = stream->GetDict();
  if (!dict) return false;
  CPdfObject n, f;
  dict->Lookup("N", n);
  if (!n.IsInt() || n.GetInt() <= 0) return false;
  if (n.GetInt() > xref->GetSize()) return false;
  dict->Lookup("First", f);
  if (!f.IsInt() || f.GetInt() < 0) return false;
  count = n.GetInt();
  first = f.GetInt();
  return true;
}

// Reads count pairs (object number, offset) from the first bytes of the
// decoded stream; false when a pair is not two integers.
bool ReadHeader(CPdfXRef* xref, CPdfStream* stream, int32_t count, int32_t first,
                std::vector<int32_t>& numbers, std::vector<int32_t>& offsets) {
  CPdfObject noDict;
  noDict.InitNull();
  auto* header = new CPdfEmbedStream(stream, noDict, true, first);
  CPdfParser parser(xref, header);
  for (int32_t k = 0; k < count; ++k) {
    CPdfObject num, offset;
    parser.GetObj(num);
    parser.GetObj(offset);
    if (!num.IsInt() || !offset.IsInt()) return false;
    numbers.push_back(num.GetInt());
    offsets.push_back(offset.GetInt());
  }
  while (header->GetChar() >= 0) {
  }
  return true;
}

// Appends every byte left in stream to out, a block at a time.
void ReadToEnd(CPdfStream* stream, std::vector<unsigned char>& out) {
  constexpr int64_t kBlock = 65536;
  for (;;) {
    const size_t old = out.size();
    out.resize(old + size_t(kBlock));
    const int64_t got = stream->Read(out.data() + old, kBlock);
    out.resize(old + size_t(got));
    if (got < kBlock) return;
  }
}

// Where object num stands: at index, or, when the stream holds more than
// 65536 objects, at index plus a multiple of 65536, since a cross-reference
// stream's two-byte index field keeps only the low 16 bits of a larger
// index. -1 when num stands at none of them.
int64_t IndexOf(const std::vector<int32_t>& numbers, int32_t index, int32_t num) {
  constexpr int64_t kIndexWrap = 65536;
  const int64_t count = int64_t(numbers.size());
  if (index < 0 || index >= count) return -1;
  if (numbers[size_t(index)] == num) return index;
  if (index >= kIndexWrap) return -1;
  for (int64_t at = index + kIndexWrap; at < count; at += kIndexWrap) {
    if (numbers[size_t(at)] == num) return at;
  }
  return -1;
}

}  // namespace

CPdfObjectStream::CPdfObjectStream(CPdfXRef* xref, int32_t number) : m_number(number) {
  CPdfObject streamObj;
  xref->Fetch(number, 0, streamObj);
  CPdfStream* stream = streamObj.GetStream();
  if (!stream) return;
  int32_t count = 0, first = 0;
  if (!ReadCountAndFirst(xref, stream, count, first)) return;
  std::vector<int32_t> offsets;
  if (!ReadHeader(xref, stream, count, first, m_objectNumbers, offsets)) {
    m_objectNumbers.clear();
    return;
  }

  for (int32_t skip = 0; skip < offsets[0]; ++skip) {
    if (stream->GetChar() < 0) break;
  }
  CPdfObject noDict;
  noDict.InitNull();
  m_objects.resize(size_t(count));
  for (int32_t k = 0; k < count; ++k) {
    // Each object is read from its own bytes only: the last one to the end
    // of the data, every other one up to the next object's offset (a
    // negative distance gives nothing).
    const bool last = k == count - 1;
    const int64_t length = last ? 0 : int64_t(offsets[size_t(k) + 1]) - offsets[size_t(k)];
    auto* part = new CPdfEmbedStream(stream, noDict, !last, length);
    CPdfParser parser(xref, part);
    parser.GetObj(m_objects[size_t(k)]);
    while (part->GetChar() >= 0) {
    }
  }
}

void CPdfObjectStream::GetObject(int32_t index, int32_t num, CPdfObject& out) const {
  const int64_t at = IndexOf(m_objectNumbers, index, num);
  if (at < 0) {
    out.InitNull();
    return;
  }
  out.Copy(m_objects[size_t(at)]);
}

CPdfRawObjectStream::CPdfRawObjectStream(CPdfXRef* xref, int32_t number) : m_number(number) {
  CPdfObject headerObj;
  xref->Fetch(number, 0, headerObj);
  if (!headerObj.IsStream()) return;
  {
    // A second fetch gives a fresh decoding stream for the data.
    CPdfObject dataObj;
    xref->Fetch(number, 0, dataObj);
    if (CPdfStream* data = dataObj.GetStream()) {
      ReadToEnd(data, m_data);
    }
  }
  int32_t count = 0, first = 0;
  if (!ReadCountAndFirst(xref, headerObj.GetStream(), count, first)) return;
  std::vector<int32_t> numbers;
  if (!ReadHeader(xref, headerObj.GetStream(), count, first, numbers, m_offsets)) {
    m_offsets.clear();
    return;
  }
  m_objectNumbers = std::move(numbers);
  m_first = first;
}

const unsigned char* CPdfRawObjectStream::GetObjectBytes(int32_t index, int32_t num,
                                                        int64_t& length) const {
  length = 0;
  const int64_t at = IndexOf(m_objectNumbers, index, num);
  if (at < 0) return nullptr;
  const int64_t dataLength = int64_t(m_data.size());
  const int64_t begin = m_first + m_offsets[size_t(at)];
  const int64_t end = at + 1 < GetCount() ? m_first + m_offsets[size_t(at) + 1] : dataLength;
  if (begin < 0 || end < begin || end > dataLength) return nullptr;
  length = end - begin;
  return m_data.data() + begin;
}

TL_READER_END
