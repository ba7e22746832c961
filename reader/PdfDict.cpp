/*
 * Keeps entries in a sorted map that is read by key or by position. GetKey and GetValNF both go
 * through At, which moves a cached iterator even in const calls.
 */
#include "reader/PdfDict.h"

#include <iterator>

TL_READER_BEGIN

CPdfDict* CPdfDict::Create(CPdfXRef* xref) { return new CPdfDict(xref); }

CPdfDict::CPdfDict(CPdfXRef* xref) : m_refCount(1), m_xref(xref) {}

CPdfDict::~CPdfDict() = default;

void CPdfDict::DecRef() {
  if (--m_refCount == 0) delete this;
}

void CPdfDict::Add(const char* key, const CPdfObject& value) {
  // A new key may sort before the cached position and shift it, so the next walk starts over.
  m_walkIndex = -1;
  m_entries.emplace(key ? key : "", value);
}

void CPdfDict::Lookup(const char* key, CPdfObject& out) const {
  auto it = m_entries.find(key ? key : "");
  if (it == m_entries.end()) {
    out.InitNull();
    return;
  }
  it->second.Fetch(m_xref, out);
}

void CPdfDict::LookupNF(const char* key, CPdfObject& out) const {
  auto it = m_entries.find(key ? key : "");
  if (it == m_entries.end()) {
    out.InitNull();
    return;
  }
  it->second.CopyTo(out);
}

const CPdfObject* CPdfDict::At(int i) const {
  if (i < 0 || i >= GetLength()) return nullptr;
  // The walk only steps forward: after position 5, asking for 7 steps twice, while asking for 3
  // restarts and steps three times.
  if (m_walkIndex < 0 || i < m_walkIndex) {
    m_walkIndex = 0;
    m_walkIt = m_entries.begin();
  }
  m_walkIt = std::next(m_walkIt, i - m_walkIndex);
  m_walkIndex = i;
  return &m_walkIt->second;
}

const char* CPdfDict::GetKey(int i) const {
  // At leaves m_walkIt on entry i, so it has to run before the key is read.
  if (!At(i)) return "";
  return m_walkIt->first.c_str();
}

void CPdfDict::GetValNF(int i, CPdfObject& out) const {
  const CPdfObject* value = At(i);
  if (!value) {
    out.InitNull();
    return;
  }
  value->CopyTo(out);
}

TL_READER_END
