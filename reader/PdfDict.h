#pragma once
// Reference-counted dictionary ordered by key (keys compare as bytes).
// Lookup resolves references through the owning cross-reference table;
// LookupNF gives the value as stored.
#include <map>
#include <string>

#include "reader/PdfObject.h"

TL_READER_BEGIN

class CPdfDict {
 public:
  // A new empty dictionary with a reference count of 1.
  static CPdfDict* Create(CPdfXRef* xref);

  void IncRef() { ++m_refCount; }
  void DecRef();

  // Stores a copy of value; a key already present keeps its first value.
  void Add(const char* key, const CPdfObject& value);
  // The value resolved (ePdfNull when the key is absent).
  void Lookup(const char* key, CPdfObject& out) const;
  // The value as stored (ePdfNull when the key is absent).
  void LookupNF(const char* key, CPdfObject& out) const;
  int GetLength() const { return static_cast<int>(m_entries.size()); }
  // Entries by position in key order, from 0: the key ("" out of range) and
  // a copy of the value as stored (ePdfNull out of range).
  const char* GetKey(int i) const;
  void GetValNF(int i, CPdfObject& out) const;

  CPdfXRef* GetXRef() const { return m_xref; }
  void SetXRef(CPdfXRef* xref) { m_xref = xref; }

 protected:
  explicit CPdfDict(CPdfXRef* xref);
  virtual ~CPdfDict();

 private:
  using Entries = std::map<std::string, CPdfObject>;
  CPdfDict(const CPdfDict&) = delete;
  CPdfDict& operator=(const CPdfDict&) = delete;
  const CPdfObject* At(int i) const;

  int m_refCount;
  CPdfXRef* m_xref;
  Entries m_entries;
  // Walking by position goes on from the last position asked for.
  mutable int m_walkIndex = -1;
  mutable Entries::const_iterator m_walkIt;
};

TL_READER_END
