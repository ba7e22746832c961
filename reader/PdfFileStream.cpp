#include "reader/PdfFileStream.h"

#include <sys/types.h>

TL_READER_BEGIN

CPdfFileStream* CPdfFileStream::Create(FILE* file, int64_t start, bool limited, int64_t length,
                                       const CPdfObject& dict) {
  return new CPdfFileStream(file, start, limited, length, dict);
}

CPdfFileStream::CPdfFileStream(FILE* file, int64_t start, bool limited, int64_t length,
                               const CPdfObject& dict)
    : m_dict(dict),
      m_file(file),
      m_start(start),
      m_limited(limited),
      m_length(length < 0 ? 0 : length),
      m_bufPos(start) {
  Reset();
}

CPdfFileStream::~CPdfFileStream() = default;

void CPdfFileStream::Reset() { SetPos(m_start, 0); }

bool CPdfFileStream::Refill() {
  m_bufPos += m_endPtr;
  m_readPtr = m_endPtr = 0;
  int64_t count = kBufferSize;
  if (m_limited) {
    const int64_t end = m_start + m_length;
    if (m_bufPos >= end) return false;
    if (end - m_bufPos < count) count = end - m_bufPos;
  }
  if (m_bufPos < 0 || fseeko(m_file, static_cast<off_t>(m_bufPos), SEEK_SET) != 0) return false;
  m_endPtr = static_cast<int>(fread(m_buffer, 1, static_cast<size_t>(count), m_file));
  return m_endPtr > 0;
}

int CPdfFileStream::GetChar() {
  if (m_readPtr >= m_endPtr && !Refill()) return -1;
  return m_buffer[m_readPtr++];
}

int CPdfFileStream::LookChar() {
  if (m_readPtr >= m_endPtr && !Refill()) return -1;
  return m_buffer[m_readPtr];
}

CPdfDict* CPdfFileStream::GetDict() { return m_dict.GetDict(); }

int64_t CPdfFileStream::GetPos() { return m_bufPos + m_readPtr; }

void CPdfFileStream::SetPos(int64_t pos, int origin) {
  if (origin == 2) {
    if (fseeko(m_file, static_cast<off_t>(pos), SEEK_END) != 0) fseeko(m_file, 0, SEEK_SET);
  } else if (pos < 0 || fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) != 0) {
    fseeko(m_file, 0, SEEK_SET);
  }
  const off_t where = ftello(m_file);
  m_bufPos = where < 0 ? 0 : where;
  m_readPtr = m_endPtr = 0;
}

int64_t CPdfFileStream::GetStart() { return m_start; }

void CPdfFileStream::MoveStart(int64_t delta) {
  m_start += delta;
  m_bufPos = m_start;
  m_readPtr = m_endPtr = 0;
}

int64_t CPdfFileStream::GetLength() { return m_limited ? m_length : 0; }

CPdfStream* CPdfFileStream::MakeSubStream(int64_t start, bool limited, int64_t length,
                                          const CPdfObject& dict) {
  return Create(m_file, start, limited, length, dict);
}

TL_READER_END
