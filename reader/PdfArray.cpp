/*
 * Stores elements as they were given and resolves one through the table only when Get asks for it.
 */
#include "reader/PdfArray.h"

TL_READER_BEGIN

CPdfArray* CPdfArray::Create(CPdfXRef* xref) { return new CPdfArray(xref); }

CPdfArray::CPdfArray(CPdfXRef* xref) : m_refCount(1), m_xref(xref) {}

CPdfArray::~CPdfArray() = default;

void CPdfArray::DecRef() {
  // The creator holds the first reference; the object deletes itself with the last one.
  if (--m_refCount == 0) delete this;
}

void CPdfArray::Add(const CPdfObject& value) { m_elements.push_back(value); }

void CPdfArray::Get(int i, CPdfObject& out) const {
  if (i < 0 || i >= GetLength()) {
    out.InitNull();
    return;
  }
  m_elements[static_cast<size_t>(i)].Fetch(m_xref, out);
}

TL_READER_END
