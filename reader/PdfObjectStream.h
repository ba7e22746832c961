#pragma once
// Objects kept compressed in an object stream. CPdfObjectStream parses all
// of them at once and hands out copies; CPdfRawObjectStream keeps the
// decoded bytes and hands out one object's bytes unparsed.
#include <cstdint>
#include <vector>

#include "reader/PdfObject.h"

TL_READER_BEGIN

class CPdfObjectStream {
 public:
  // Reads object stream number; bad content leaves it empty. Exceptions of
  // the fetch and of the parser pass.
  CPdfObjectStream(CPdfXRef* xref, int32_t number);

  int32_t GetNumber() const { return m_number; }
  int GetCount() const { return static_cast<int>(m_objects.size()); }
  // A copy of the object at index when it is object num; else ePdfNull.
  // The index may have wrapped past 65535 (IndexOf).
  void GetObject(int32_t index, int32_t num, CPdfObject& out) const;

 private:
  int32_t m_number;
  std::vector<CPdfObject> m_objects;
  std::vector<int32_t> m_objectNumbers;
};

class CPdfRawObjectStream {
 public:
  CPdfRawObjectStream(CPdfXRef* xref, int32_t number);

  int32_t GetNumber() const { return m_number; }
  int GetCount() const { return static_cast<int>(m_objectNumbers.size()); }
  // The bytes of the object at index when it is object num, or nullptr.
  // The index may have wrapped past 65535 (IndexOf).
  const unsigned char* GetObjectBytes(int32_t index, int32_t num, int64_t& length) const;

 private:
  int32_t m_number;
  std::vector<int32_t> m_objectNumbers;
  std::vector<unsigned char> m_data;
  int64_t m_first = 0;
  std::vector<int32_t> m_offsets;
};

TL_READER_END
