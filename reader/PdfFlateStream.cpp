/*
 * Reads the whole compressed input into memory at creation, then inflates it in pieces of up to
 * 1024 bytes as callers ask. Without a predictor those bytes are handed out directly; with one,
 * GetChar and LookChar go through the predictor, which is built on this same stream. Once m_ended
 * is set, Refill produces nothing more.
 */
#include "reader/PdfFlateStream.h"

#include <algorithm>
#include <cstring>

#include "reader/ReaderLimits.h"

TL_READER_BEGIN

CPdfFlateStream* CPdfFlateStream::Create(CPdfStream* input, int predictor, int columns,
                                         int colors, int bitsPerComponent) {
  auto* stream = new CPdfFlateStream(input);
  try {
    // The compressed input is read to its Length or to the end of its data,
    // whichever comes first: a Length past the end of the file reads what
    // is there.
    // It is read in growing blocks, so that a Length far beyond the data
    // costs no more memory than the data.
    const int64_t length = input->GetLength();
    std::vector<unsigned char>& data = stream->m_data;
    // A Length of 200000 is read as 65536, 131072 and then 3392 bytes. A Length of 0 or less skips
    // the loop and leaves the data empty.
    for (int64_t block = 65536; int64_t(data.size()) < length; block *= 2) {
      const int64_t want = std::min(block, length - int64_t(data.size()));
      const size_t old = data.size();
      data.resize(old + size_t(want));
      const int64_t got = input->Read(data.data() + old, want);
      data.resize(old + size_t(got));
      if (got < want) break;
    }
    // Set only after the vector has stopped growing, since a resize may move its storage. zlib
    // keeps reading through this pointer, so m_data must not change from here on.
    stream->m_zstream.next_in = stream->m_data.data();
    stream->m_zstream.avail_in = static_cast<uInt>(stream->m_data.size());
    stream->m_zstreamReady = inflateInit(&stream->m_zstream) == Z_OK;
    if (!stream->m_zstreamReady) stream->m_ended = true;
    if (predictor != 1) {
      stream->m_predictor = std::make_unique<CPdfStreamPredictor>(stream, predictor, columns,
                                                                  colors, bitsPerComponent);
      if (!stream->m_predictor->IsOk()) stream->m_ended = true;
    }
  } catch (...) {
    stream->m_input = nullptr;  // the caller keeps its reference
    stream->DecRef();
    throw;
  }
  return stream;
}

CPdfFlateStream::CPdfFlateStream(CPdfStream* input) : m_input(input) {
  // The zeroed allocator fields make inflateInit use zlib's own memory functions.
  std::memset(&m_zstream, 0, sizeof m_zstream);
}

CPdfFlateStream::~CPdfFlateStream() {
  // Only a state that inflateInit set up may be ended, hence the flag.
  if (m_zstreamReady) inflateEnd(&m_zstream);
  if (m_input) m_input->DecRef();
}

void CPdfFlateStream::Reset() {}
void CPdfFlateStream::Close() {}

bool CPdfFlateStream::Refill() {
  m_readPtr = m_endPtr = 0;
  if (m_ended) return false;
  m_zstream.next_out = m_output;
  m_zstream.avail_out = kOutputSize;
  // With Z_FINISH, inflate reports Z_BUF_ERROR whenever the output fills before the data ends.
  // That is the usual case here, so it does not end the stream; the next call carries on.
  const int result = inflate(&m_zstream, Z_FINISH);
  int produced = kOutputSize - static_cast<int>(m_zstream.avail_out);
  // Bytes inflated before a checksum or data error are kept; the stream
  // ends after them.
  if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) m_ended = true;
  // The total is capped, not the piece: with 300 bytes left to the cap, a piece of 1024 is cut to
  // 300 and becomes the last.
  if (m_produced + produced >= kMaxFlateOutput) {
    produced = static_cast<int>(kMaxFlateOutput - m_produced);
    m_ended = true;
  }
  m_produced += produced;
  m_endPtr = produced;
  // The normal end shows up here: after the last byte, or when the input runs out, a further
  // inflate yields nothing.
  if (produced == 0) {
    m_ended = true;
    return false;
  }
  return true;
}

int CPdfFlateStream::GetRawChar() {
  if (m_readPtr >= m_endPtr && !Refill()) return -1;
  return m_output[m_readPtr++];
}

int CPdfFlateStream::LookRawChar() {
  if (m_readPtr >= m_endPtr && !Refill()) return -1;
  return m_output[m_readPtr];
}

int64_t CPdfFlateStream::Read(unsigned char* out, int64_t count) {
  // The copy loop below takes bytes before the predictor has undone them, so it must not run when
  // there is one.
  if (m_predictor) return CPdfStream::Read(out, count);
  int64_t done = 0;
  while (done < count && (m_readPtr < m_endPtr || Refill())) {
    const int64_t n = std::min<int64_t>(m_endPtr - m_readPtr, count - done);
    std::memcpy(out + done, m_output + m_readPtr, size_t(n));
    m_readPtr += int(n);
    done += n;
  }
  return done;
}

int CPdfFlateStream::GetChar() {
  return m_predictor ? m_predictor->GetChar() : GetRawChar();
}

int CPdfFlateStream::LookChar() {
  return m_predictor ? m_predictor->LookChar() : LookRawChar();
}

CPdfDict* CPdfFlateStream::GetDict() { return m_input->GetDict(); }
// Position, start and length are those of the compressed input, not of the inflated bytes.
int64_t CPdfFlateStream::GetPos() { return m_input->GetPos(); }
void CPdfFlateStream::SetPos(int64_t, int) {}
int64_t CPdfFlateStream::GetStart() { return m_input->GetStart(); }
void CPdfFlateStream::MoveStart(int64_t delta) { m_input->MoveStart(delta); }
int64_t CPdfFlateStream::GetLength() { return m_input->GetLength(); }

CPdfStream* CPdfFlateStream::MakeSubStream(int64_t, bool, int64_t, const CPdfObject&) {
  return nullptr;
}

TL_READER_END
