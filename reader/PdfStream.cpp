/*
 * Gives streams their shared behaviour: a counted lifetime, a bulk read built on single bytes, and
 * the choice of a decoding filter from a stream dictionary. AddFilters looks up the filter and its
 * parameters and passes a single name to MakeFilter, which builds the decoding stream on top of
 * the given one. Only Flate decoding is built here: another name throws, while a filter array
 * without exactly one entry gives nullptr.
 */
#include "reader/PdfStream.h"

#include <cstring>

#include "reader/PdfArray.h"
#include "reader/PdfDict.h"
#include "reader/PdfException.h"
#include "reader/PdfFlateStream.h"

TL_READER_BEGIN

CPdfStream::CPdfStream() : m_refCount(1) {}

CPdfStream::~CPdfStream() = default;

void CPdfStream::IncRef() { ++m_refCount; }

// The count starts at 1 for the creator, so a new stream needs no IncRef of its own.
void CPdfStream::DecRef() {
  if (--m_refCount == 0) delete this;
}

void CPdfStream::Close() {}

int CPdfStream::GetRawChar() {
  throw CPdfException("Internal: called getRawChar() on non-predictor stream");
}

int64_t CPdfStream::Read(unsigned char* out, int64_t count) {
  int64_t done = 0;
  // The limit is tested before GetChar, so no byte beyond count is taken from the stream and lost.
  for (int c; done < count && (c = GetChar()) >= 0;) out[done++] = static_cast<unsigned char>(c);
  return done;
}

namespace {

// The entry under key, or under its abbreviation when the key is absent.
void LookupEither(CPdfDict* dict, const char* key, const char* shortKey, CPdfObject& out) {
  if (!dict) {
    out.InitNull();
    return;
  }
  dict->Lookup(key, out);
  // An entry that is itself null counts as absent, so the abbreviation is tried then too.
  if (out.IsNull()) dict->Lookup(shortKey, out);
}

int IntOrDefault(CPdfDict* dict, const char* key, int fallback) {
  CPdfObject value;
  dict->Lookup(key, value);
  return value.IsInt() ? value.GetInt() : fallback;
}

}  // namespace

CPdfStream* CPdfStream::AddFilters(const CPdfObject& dict) {
  CPdfObject filter;
  CPdfObject params;
  LookupEither(dict.GetDict(), "Filter", "F", filter);
  LookupEither(dict.GetDict(), "DecodeParms", "DP", params);

  if (filter.IsName()) return MakeFilter(filter.GetName(), this, params);
  // Without a filter the caller's reference simply comes back, so no count changes.
  if (filter.IsNull()) return this;
  if (!filter.IsArray()) return nullptr;

  CPdfArray* filters = filter.GetArray();
  if (filters->GetLength() != 1) return nullptr;
  CPdfObject name;
  filters->Get(0, name);
  if (!name.IsName()) return nullptr;
  if (params.IsArray()) {
    // An empty array gives null: no parameters.
    CPdfObject first;
    params.GetArray()->Get(0, first);
    return MakeFilter(name.GetName(), this, first);
  }
  return MakeFilter(name.GetName(), this, params);
}

CPdfStream* CPdfStream::MakeFilter(const char* name, CPdfStream* stream,
                                   const CPdfObject& params) {
  if (std::strcmp(name, "FlateDecode") != 0 && std::strcmp(name, "Fl") != 0) {
    throw CPdfException("Stream filter not supported");
  }
  int predictor = 1;
  int columns = 1;
  int colors = 1;
  int bitsPerComponent = 8;
  if (CPdfDict* dict = params.GetDict()) {
    predictor = IntOrDefault(dict, "Predictor", 1);
    columns = IntOrDefault(dict, "Columns", 1);
    colors = IntOrDefault(dict, "Colors", 1);
    bitsPerComponent = IntOrDefault(dict, "BitsPerComponent", 8);
  }
  return CPdfFlateStream::Create(stream, predictor, columns, colors, bitsPerComponent);
}

TL_READER_END
