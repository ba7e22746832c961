/*
 * Serves the bytes of a file window through a 4096-byte buffer. m_bufPos is the file offset of the
 * buffer's first byte, and m_readPtr and m_endPtr bound its unread part, so the current position
 * is m_bufPos + m_readPtr. Refill moves the buffer forward, Allowed keeps reads inside the limit,
 * and SetPos and MoveStart empty the buffer so that the next read goes to the new offset.
 */
#include "reader/PdfFileStream.h"

#include <cstring>

#include "reader/PdfFileRead.h"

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

int64_t CPdfFileStream::Allowed(int64_t pos, int64_t count) const {
  if (!m_limited) return count;
  // With a start of 100 and a length of 50, asking for 4096 bytes at 140 allows 10, and from 150
  // on nothing.
  const int64_t end = m_start + m_length;
  if (pos >= end) return 0;
  return end - pos < count ? end - pos : count;
}

bool CPdfFileStream::Refill() {
  // Stepping over the whole buffer is right only because callers refill once it is used up; an
  // earlier call would skip unread bytes.
  m_bufPos += m_endPtr;
  m_readPtr = m_endPtr = 0;
  const int64_t count = Allowed(m_bufPos, kBufferSize);
  if (count <= 0 || m_bufPos < 0) return false;
  m_endPtr = static_cast<int>(ReadFileAt(m_file, m_bufPos, m_buffer, count));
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

int64_t CPdfFileStream::Read(unsigned char* out, int64_t count) {
  int64_t done = 0;
  // What the buffer holds first, then large reads straight into out.
  const int64_t buffered = m_endPtr - m_readPtr < count ? m_endPtr - m_readPtr : count;
  if (buffered > 0) {
    std::memcpy(out, m_buffer + m_readPtr, static_cast<size_t>(buffered));
    m_readPtr += static_cast<int>(buffered);
    done = buffered;
  }
  while (done < count) {
    const int64_t left = count - done;
    // A short remainder goes through the buffer, so that what Refill reads beyond it serves later
    // calls. With 100 bytes buffered, a read of 10000 copies those and asks the file for 9900 at
    // once, while a read of 200 takes its second 100 through GetChar.
    if (left < kBufferSize) {
      const int c = GetChar();
      if (c < 0) break;
      out[done++] = static_cast<unsigned char>(c);
      continue;
    }
    // The buffer is empty here: the bytes go straight to out.
    const int64_t pos = GetPos();
    const int64_t want = Allowed(pos, left);
    const int64_t got = pos < 0 ? 0 : ReadFileAt(m_file, pos, out + done, want);
    m_bufPos = pos + got;
    m_readPtr = m_endPtr = 0;
    done += got;
    if (got < left) break;  // the limit or the end of the file
  }
  return done;
}

CPdfDict* CPdfFileStream::GetDict() { return m_dict.GetDict(); }

int64_t CPdfFileStream::GetPos() { return m_bufPos + m_readPtr; }

void CPdfFileStream::SetPos(int64_t pos, int origin) {
  // Origin 2 counts pos from the end of the file and moves the shared handle to find out where
  // that is; a failed seek gives position 0. Any other origin takes pos as an offset in the file,
  // not from m_start.
  if (origin == 2) {
    if (fseeko(m_file, static_cast<off_t>(pos), SEEK_END) != 0) fseeko(m_file, 0, SEEK_SET);
    const off_t where = ftello(m_file);
    m_bufPos = where < 0 ? 0 : where;
  } else {
    // A position past the end is kept: reads there find nothing.
    m_bufPos = pos < 0 ? 0 : pos;
  }
  m_readPtr = m_endPtr = 0;
}

int64_t CPdfFileStream::GetStart() { return m_start; }

void CPdfFileStream::MoveStart(int64_t delta) {
  // The length is kept, so a limited window slides along instead of shrinking.
  m_start += delta;
  m_bufPos = m_start;
  m_readPtr = m_endPtr = 0;
}

int64_t CPdfFileStream::GetLength() { return m_limited ? m_length : 0; }

CPdfStream* CPdfFileStream::MakeSubStream(int64_t start, bool limited, int64_t length,
                                          const CPdfObject& dict) {
  // The new stream shares the handle only: start is a file offset, and this stream's limit does
  // not apply to it.
  return Create(m_file, start, limited, length, dict);
}

TL_READER_END
