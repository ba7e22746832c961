#pragma once
// Abstract reference-counted byte stream: a window on a file, a view on
// another stream, or a decoding filter.
#include <cstdint>

#include "reader/PdfObject.h"

TL_READER_BEGIN

class CPdfStream {
 public:
  CPdfStream();

  virtual void IncRef();
  // At zero references the stream deletes itself.
  virtual void DecRef();
  // Restarts reading at the stream's start.
  virtual void Reset() = 0;
  virtual void Close();
  // Next byte (0 to 255), or -1 at the end.
  virtual int GetChar() = 0;
  // Next byte before a predictor; only decoding streams have one.
  virtual int GetRawChar();
  virtual int LookChar() = 0;
  // Up to count next bytes into out; fewer only at the end. Streams that
  // hold their bytes in blocks copy them whole instead of a byte a call.
  virtual int64_t Read(unsigned char* out, int64_t count);
  virtual CPdfDict* GetDict() = 0;
  // Current position as an absolute file offset.
  virtual int64_t GetPos() = 0;
  // origin 0: from the beginning of the file; 2: from its end.
  virtual void SetPos(int64_t pos, int origin) = 0;
  virtual int64_t GetStart() = 0;
  virtual void MoveStart(int64_t delta) = 0;
  // Length limit; 0 means none.
  virtual int64_t GetLength() = 0;
  // A new stream (one reference) over the same data, or nullptr.
  virtual CPdfStream* MakeSubStream(int64_t start, bool limited, int64_t length,
                                    const CPdfObject& dict) = 0;

  // Applies the filters of the stream dictionary dict. Gives this stream,
  // a filter stream that took over the caller's reference to this one, or
  // nullptr (the caller then still holds its reference).
  CPdfStream* AddFilters(const CPdfObject& dict);
  // One filter on stream; the new stream takes over the reference.
  static CPdfStream* MakeFilter(const char* name, CPdfStream* stream,
                                const CPdfObject& params);

 protected:
  virtual ~CPdfStream();

 private:
  CPdfStream(const CPdfStream&) = delete;
  CPdfStream& operator=(const CPdfStream&) = delete;

  int m_refCount;
};

// Holds one reference to a stream and releases it when it goes.
class CPdfStreamRef {
 public:
  explicit CPdfStreamRef(CPdfStream* stream = nullptr) : m_stream(stream) {}
  ~CPdfStreamRef() { Reset(); }
  CPdfStreamRef(const CPdfStreamRef&) = delete;
  CPdfStreamRef& operator=(const CPdfStreamRef&) = delete;

  CPdfStream* Get() const { return m_stream; }
  CPdfStream* operator->() const { return m_stream; }
  explicit operator bool() const { return m_stream != nullptr; }
  // Gives up the reference without releasing it.
  CPdfStream* Release() {
    CPdfStream* stream = m_stream;
    m_stream = nullptr;
    return stream;
  }
  void Reset(CPdfStream* stream = nullptr) {
    if (m_stream) m_stream->DecRef();
    m_stream = stream;
  }

 private:
  CPdfStream* m_stream;
};

TL_READER_END
