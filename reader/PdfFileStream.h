#pragma once
// A window on an open file, read through a buffer of its own. Many file
// streams share one handle; each read names its offset and leaves the
// handle's position alone, so they can be read in turn.
#include <cstdio>

#include "reader/PdfStream.h"

TL_READER_BEGIN

class CPdfFileStream : public CPdfStream {
 public:
  // A new stream (one reference) from start; limited streams end after
  // length bytes, unlimited ones at the end of the file. The handle stays
  // the caller's.
  static CPdfFileStream* Create(FILE* file, int64_t start, bool limited, int64_t length,
                                const CPdfObject& dict);

  void Reset() override;
  int GetChar() override;
  int LookChar() override;
  int64_t Read(unsigned char* out, int64_t count) override;
  CPdfDict* GetDict() override;
  int64_t GetPos() override;
  void SetPos(int64_t pos, int origin) override;
  int64_t GetStart() override;
  void MoveStart(int64_t delta) override;
  int64_t GetLength() override;
  CPdfStream* MakeSubStream(int64_t start, bool limited, int64_t length,
                            const CPdfObject& dict) override;

 protected:
  ~CPdfFileStream() override;

 private:
  CPdfFileStream(FILE* file, int64_t start, bool limited, int64_t length, const CPdfObject& dict);
  bool Refill();
  // Bytes left before the limit from pos (pos itself for unlimited streams
  // is not checked), capped at count.
  int64_t Allowed(int64_t pos, int64_t count) const;

  static constexpr int kBufferSize = 4096;

  CPdfObject m_dict;
  FILE* m_file;
  int64_t m_start;
  bool m_limited;
  int64_t m_length;
  int64_t m_bufPos;
  unsigned char m_buffer[kBufferSize];
  int m_readPtr = 0;
  int m_endPtr = 0;
};

TL_READER_END
