#pragma once
// Reference-counted array of values; elements are resolved through the
// cross-reference table of the parser that made the array.
#include <vector>

#include "reader/PdfObject.h"

TL_READER_BEGIN

class CPdfArray {
 public:
  // A new empty array with a reference count of 1.
  static CPdfArray* Create(CPdfXRef* xref);

  void IncRef() { ++m_refCount; }
  void DecRef();

  // Appends a copy of value.
  void Add(const CPdfObject& value);
  int GetLength() const { return static_cast<int>(m_elements.size()); }
  // Element i, resolved; ePdfNull when i is out of range.
  void Get(int i, CPdfObject& out) const;

 protected:
  explicit CPdfArray(CPdfXRef* xref);
  virtual ~CPdfArray();

 private:
  CPdfArray(const CPdfArray&) = delete;
  CPdfArray& operator=(const CPdfArray&) = delete;

  int m_refCount;
  CPdfXRef* m_xref;
  std::vector<CPdfObject> m_elements;
};

TL_READER_END
