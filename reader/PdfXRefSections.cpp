// Reading the chain of cross-reference sections: classic tables and
// cross-reference streams.
#include <algorithm>
#include <limits>

#include "reader/PdfArray.h"
#include "reader/PdfCharClass.h"
#include "reader/PdfDict.h"
#include "reader/PdfException.h"
#include "reader/PdfNumbers.h"
#include "reader/PdfParser.h"
#include "reader/PdfStream.h"
#include "reader/PdfXRef.h"
#include "reader/ReaderLimits.h"

TL_READER_BEGIN

namespace {

const char kTableError[] = "Couldn't parse an xref table";
const char kIndexError[] = "Index item of xref Stream is wrong type";
const char kWTypeError[] = "W item of xref Stream is wrong type";

// The offset of the next older section, from the trailer's Prev.
bool PrevOffset(CPdfDict* trailer, int64_t& offset) {
  CPdfObject prev;
  trailer->LookupNF("Prev", prev);
  if (prev.IsInt()) {
    offset = prev.GetInt();
    return true;
  }
  if (prev.IsRef()) {
    offset = prev.GetRefNum();
    return true;
  }
  return false;
}

// A big-endian field of width bytes; values beyond 32 bits saturate.
int64_t ReadField(CPdfStream* stream, int width) {
  int64_t value = 0;
  for (int i = 0; i < width; ++i) {
    const int c = stream->GetChar();
    if (c < 0) throw CPdfException("Unexpected EOF while reading xref stream section");
    value = value * 256 + c;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  return value;
}

}  // namespace

int64_t CPdfXRef::GetStartXRef() {
  const int kWindow = 1023;
  m_base->SetPos(-kWindow, 2);
  std::string window;
  for (int i = 0; i < kWindow; ++i) {
    const int c = m_base->GetChar();
    if (c < 0) break;
    window.push_back(c == 0 ? ' ' : static_cast<char>(c));
  }
  const size_t at = window.rfind("startxref");
  if (at == std::string::npos) return 0;
  size_t p = at + 9;
  while (p < window.size() && IsPdfWhite(static_cast<unsigned char>(window[p]))) ++p;
  return ParseInt32(window.data() + p, window.data() + window.size());
}

CPdfStream* CPdfXRef::MakeStreamAt(int64_t offset) {
  CPdfObject noDict;
  noDict.InitNull();
  return m_base->MakeSubStream(m_start + offset, false, 0, noDict);
}

bool CPdfXRef::ReadXRef(int64_t& offset) {
  CPdfParser parser(nullptr, MakeStreamAt(offset));
  CPdfObject obj;
  parser.GetObj(obj);
  if (obj.IsCmd("xref")) return ReadXRefTable(parser, offset);
  if (!obj.IsInt()) throw CPdfException("Couldn't parse an xref");
  const char* streamError = "Couldn't parse an xref stream";
  parser.GetObj(obj);
  if (!obj.IsInt()) throw CPdfException(streamError);
  parser.GetObj(obj);
  if (!obj.IsCmd("obj")) throw CPdfException(streamError);
  parser.GetObj(obj);
  if (!obj.IsStream()) throw CPdfException(streamError);
  return ReadXRefStream(obj.GetStream(), offset);
}

bool CPdfXRef::ReadXRefTable(CPdfParser& parser, int64_t& offset) {
  for (;;) {
    CPdfObject first;
    parser.GetObj(first);
    if (first.IsCmd("trailer")) break;
    CPdfObject count;
    parser.GetObj(count);
    if (!first.IsInt() || !count.IsInt() || first.GetInt() < 0) throw CPdfException(kTableError);
    const int64_t end = int64_t(first.GetInt()) + count.GetInt();
    for (int64_t num = first.GetInt(); num < end; ++num) {
      CPdfObject entryOffset, entryGen, kind;
      parser.GetObj(entryOffset);
      parser.GetObj(entryGen);
      parser.GetObj(kind);
      if (!entryOffset.IsInt() || !entryGen.IsInt()) throw CPdfException(kTableError);
      int32_t type;
      if (kind.IsCmd("n")) {
        type = ePdfXRefUncompressed;
      } else if (kind.IsCmd("f")) {
        type = ePdfXRefFree;
      } else {
        throw CPdfException(kTableError);
      }
      SetEntry(num, entryOffset.GetInt(), entryGen.GetInt(), type);
    }
    Grow(end);
  }

  CPdfObject trailer;
  parser.GetObj(trailer);
  if (!trailer.IsDict()) throw CPdfException("Trailer dictionary is wrong type");
  if (m_trailer.IsNone()) m_trailer.Copy(trailer);

  // A hybrid file lists its compressed objects in a cross-reference stream
  // named by XRefStm; they fill what this section left unset.
  CPdfObject hybrid;
  trailer.GetDict()->LookupNF("XRefStm", hybrid);
  if (hybrid.IsInt()) ReadHybridXRefStream(hybrid.GetInt());

  return PrevOffset(trailer.GetDict(), offset);
}

void CPdfXRef::ReadHybridXRefStream(int64_t offset) {
  try {
    CPdfParser parser(nullptr, MakeStreamAt(offset));
    CPdfObject num, gen, keyword, stream;
    parser.GetObj(num);
    parser.GetObj(gen);
    parser.GetObj(keyword);
    parser.GetObj(stream);
    if (!num.IsInt() || !gen.IsInt() || !keyword.IsCmd("obj") || !stream.IsStream()) return;
    int64_t ignoredPrev = 0;
    ReadXRefStream(stream.GetStream(), ignoredPrev);
  } catch (const CPdfException&) {
    // The classic section stands on its own; a broken extra stream only
    // leaves its objects unlisted.
  }
}

bool CPdfXRef::ReadXRefStream(CPdfStream* stream, int64_t& offset) {
  CPdfDict* dict = stream->GetDict();
  if (!dict) throw CPdfException("Size of xref Stream is wrong type");
  CPdfObject size;
  dict->LookupNF("Size", size);
  if (!size.IsInt()) throw CPdfException("Size of xref Stream is wrong type");

  CPdfObject w;
  dict->LookupNF("W", w);
  if (!w.IsArray()) throw CPdfException(kWTypeError);
  if (w.GetArray()->GetLength() < 3) throw CPdfException("W item of xref Stream is wrong length");
  int widths[3];
  for (int i = 0; i < 3; ++i) {
    CPdfObject width;
    w.GetArray()->Get(i, width);
    if (!width.IsInt()) throw CPdfException(kWTypeError);
    widths[i] = width.GetInt();
  }

  stream->Reset();
  CPdfObject index;
  dict->LookupNF("Index", index);
  if (index.IsArray()) {
    CPdfArray* pairs = index.GetArray();
    for (int i = 0; i + 1 < pairs->GetLength(); i += 2) {
      CPdfObject first, count;
      pairs->Get(i, first);
      pairs->Get(i + 1, count);
      if (!first.IsInt() || !count.IsInt() || first.GetInt() < 0) throw CPdfException(kIndexError);
      ReadXRefStreamSection(stream, widths, first.GetInt(), count.GetInt());
    }
  } else {
    ReadXRefStreamSection(stream, widths, 0, size.GetInt());
  }
  // Growing to Size after the sections gives the same table as before
  // them, without holding a large Size's entries while they are read.
  Grow(size.GetInt());

  if (m_trailer.IsNone()) m_trailer.InitDict(dict);
  return PrevOffset(dict, offset);
}

void CPdfXRef::ReadXRefStreamSection(CPdfStream* stream, const int (&widths)[3], int64_t first,
                                     int64_t count) {
  // Numbers past the largest table are never stored.
  const int64_t end = std::min(first + count, kMaxXRefEntries);
  // Entries of zero bytes say nothing (and would never run out of data):
  // the section only sizes the table.
  if (widths[0] <= 0 && widths[1] <= 0 && widths[2] <= 0) {
    Grow(end);
    return;
  }
  for (int64_t num = first; num < end; ++num) {
    int64_t type = ePdfXRefUncompressed;
    if (widths[0] < 0) {
      type = ePdfXRefFree;
    } else if (widths[0] > 0) {
      type = ReadField(stream, widths[0]);
    }
    const int64_t second = ReadField(stream, widths[1]);
    const int64_t third = ReadField(stream, widths[2]);
    if (type > ePdfXRefCompressed) {
      throw CPdfException("Wrong type of xref entry while reading xref stream section");
    }
    SetEntry(num, int32_t(second), int32_t(third), int32_t(type));
  }
  Grow(end);
}

void CPdfXRef::Grow(int64_t size) {
  m_size = std::max(m_size, std::min(size, kMaxXRefEntries));
}

// An entry is written only while unset, so newer sections (read first) win.
void CPdfXRef::SetEntry(int64_t num, int32_t offset, int32_t gen, int32_t type) {
  if (num >= kMaxXRefEntries) return;
  Grow(num + 1);
  if (num >= int64_t(m_entries.size())) m_entries.resize(size_t(num) + 1);
  CPdfXRefEntry& entry = m_entries[size_t(num)];
  if (entry.offset != -1) return;
  entry.offset = offset;
  entry.gen = gen;
  entry.type = type;
}

TL_READER_END
