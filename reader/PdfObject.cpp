/*
 * Holds one value of a changing kind: the type tag decides which union member, or the text, is
 * meaningful, and whether a reference is owed. Every setter goes through Free, which pays back
 * that reference before the new tag is written. Copies share arrays, dictionaries and streams by
 * taking another reference, while moves hand the existing one over and leave the source ePdfNone.
 */
#include "reader/PdfObject.h"

#include <utility>

#include "reader/PdfArray.h"
#include "reader/PdfDict.h"
#include "reader/PdfStream.h"
#include "reader/PdfXRef.h"

TL_READER_BEGIN

CPdfObject::CPdfObject() : m_type(ePdfNone) { m_value.real = 0; }

// The default constructor runs first because Copy frees the old value and must find ePdfNone
// there, not a stray tag.
CPdfObject::CPdfObject(const CPdfObject& src) : CPdfObject() { Copy(src); }

CPdfObject::CPdfObject(CPdfObject&& src) noexcept
    : m_type(src.m_type), m_value(src.m_value), m_text(std::move(src.m_text)) {
  // Clearing the tag gives up the source's claim; otherwise both destructors would drop the same
  // single reference.
  src.m_type = ePdfNone;
}

CPdfObject& CPdfObject::operator=(const CPdfObject& src) {
  Copy(src);
  return *this;
}

CPdfObject& CPdfObject::operator=(CPdfObject&& src) noexcept {
  // A self-move would otherwise free the value and lose it.
  if (this != &src) {
    Free();
    m_type = src.m_type;
    m_value = src.m_value;
    m_text = std::move(src.m_text);
    src.m_type = ePdfNone;
  }
  return *this;
}

CPdfObject::~CPdfObject() { Free(); }

void CPdfObject::Free() {
  switch (m_type) {
    case ePdfArray:
      m_value.array->DecRef();
      break;
    case ePdfDict:
      m_value.dict->DecRef();
      break;
    case ePdfStream:
      m_value.stream->DecRef();
      break;
    default:
      break;
  }
  m_text.clear();
  m_type = ePdfNone;
}

void CPdfObject::Copy(const CPdfObject& src) {
  if (this == &src) return;
  // Take the new reference before releasing the old one: src may live
  // inside the container this object points to.
  switch (src.m_type) {
    case ePdfArray:
      src.m_value.array->IncRef();
      break;
    case ePdfDict:
      src.m_value.dict->IncRef();
      break;
    case ePdfStream:
      src.m_value.stream->IncRef();
      break;
    default:
      break;
  }
  // All of src is read into locals before Free, which may destroy src along with its container.
  std::string text = src.m_text;
  Value value = src.m_value;
  EPdfObjectType type = src.m_type;
  Free();
  m_type = type;
  m_value = value;
  m_text = std::move(text);
}

void CPdfObject::CopyTo(CPdfObject& dst) const { dst.Copy(*this); }

void CPdfObject::Fetch(CPdfXRef* xref, CPdfObject& out) const {
  if (m_type == ePdfRef && xref) {
    // Local copies stay valid even when out is this same object.
    const int32_t num = m_value.ref.num;
    const int32_t gen = m_value.ref.gen;
    xref->Fetch(num, gen, out);
  } else {
    CopyTo(out);
  }
}

void CPdfObject::InitText(EPdfObjectType type, const char* text) {
  Free();
  m_text = text ? text : "";
  m_type = type;
}

void CPdfObject::InitBool(bool value) {
  Free();
  m_type = ePdfBool;
  m_value.boolean = value;
}

void CPdfObject::InitInt(int32_t value) {
  Free();
  m_type = ePdfInt;
  m_value.integer = value;
}

void CPdfObject::InitReal(double value) {
  Free();
  m_type = ePdfReal;
  m_value.real = value;
}

void CPdfObject::InitString(const char* text) { InitText(ePdfString, text); }
void CPdfObject::InitName(const char* text) { InitText(ePdfName, text); }
void CPdfObject::InitCmd(const char* text) { InitText(ePdfCmd, text); }

void CPdfObject::InitNull() {
  Free();
  m_type = ePdfNull;
}

void CPdfObject::InitArray(CPdfXRef* xref) {
  // No IncRef follows: the reference that comes with the new array is the one Free later drops.
  CPdfArray* array = CPdfArray::Create(xref);
  Free();
  m_type = ePdfArray;
  m_value.array = array;
}

void CPdfObject::InitDict(CPdfXRef* xref) {
  CPdfDict* dict = CPdfDict::Create(xref);
  Free();
  m_type = ePdfDict;
  m_value.dict = dict;
}

void CPdfObject::InitDict(CPdfDict* dict) {
  // The caller keeps its own reference and this object adds one, before Free in case the old value
  // is what keeps dict alive.
  dict->IncRef();
  Free();
  m_type = ePdfDict;
  m_value.dict = dict;
}

void CPdfObject::InitStream(CPdfStream* stream) {
  stream->IncRef();
  Free();
  m_type = ePdfStream;
  m_value.stream = stream;
}

void CPdfObject::InitRef(int32_t num, int32_t gen) {
  Free();
  m_type = ePdfRef;
  m_value.ref.num = num;
  m_value.ref.gen = gen;
}

void CPdfObject::InitError() {
  Free();
  m_type = ePdfError;
}

void CPdfObject::InitEof() {
  Free();
  m_type = ePdfEof;
}

bool CPdfObject::IsName(const char* text) const {
  return m_type == ePdfName && m_text == text;
}

bool CPdfObject::IsCmd(const char* text) const {
  return m_type == ePdfCmd && m_text == text;
}

TL_READER_END
