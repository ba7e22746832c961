/*
 * Passes reads on to another stream and counts them against an optional limit. The position is the
 * inner stream's own, so reading here moves it there too, while the calls that would reposition
 * this view do nothing.
 */
#include "reader/PdfEmbedStream.h"

TL_READER_BEGIN

CPdfEmbedStream::CPdfEmbedStream(CPdfStream* inner, const CPdfObject& dict, bool limited,
                                 int64_t length)
    : m_dict(dict), m_inner(inner), m_limited(limited), m_remaining(length) {}

CPdfEmbedStream::~CPdfEmbedStream() = default;

void CPdfEmbedStream::Reset() {}

// A negative limit ends the view at once, like a limit of 0.
int CPdfEmbedStream::GetChar() {
  if (AtLimit()) return -1;
  // Looking ahead costs nothing: with a length of 2, two GetChar calls reach the inner stream and
  // the third gives -1.
  if (m_limited) --m_remaining;
  return m_inner->GetChar();
}

int CPdfEmbedStream::LookChar() {
  if (AtLimit()) return -1;
  return m_inner->LookChar();
}

CPdfDict* CPdfEmbedStream::GetDict() { return m_dict.GetDict(); }
int64_t CPdfEmbedStream::GetPos() { return m_inner->GetPos(); }
void CPdfEmbedStream::SetPos(int64_t, int) {}
int64_t CPdfEmbedStream::GetStart() { return 0; }
void CPdfEmbedStream::MoveStart(int64_t) {}
int64_t CPdfEmbedStream::GetLength() { return 0; }

CPdfStream* CPdfEmbedStream::MakeSubStream(int64_t, bool, int64_t, const CPdfObject&) {
  return nullptr;
}

TL_READER_END
