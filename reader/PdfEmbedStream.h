#pragma once
// A view on another stream, optionally limited to a number of bytes. It
// holds no reference to the inner stream: its creator keeps that alive.
#include "reader/PdfStream.h"

TL_READER_BEGIN

class CPdfEmbedStream : public CPdfStream {
 public:
  CPdfEmbedStream(CPdfStream* inner, const CPdfObject& dict, bool limited, int64_t length);

  void Reset() override;
  int GetChar() override;
  int LookChar() override;
  CPdfDict* GetDict() override;
  int64_t GetPos() override;
  void SetPos(int64_t pos, int origin) override;
  int64_t GetStart() override;
  void MoveStart(int64_t delta) override;
  int64_t GetLength() override;
  CPdfStream* MakeSubStream(int64_t start, bool limited, int64_t length,
                            const CPdfObject& dict) override;

 protected:
  ~CPdfEmbedStream() override;

 private:
  bool AtLimit() const { return m_limited && m_remaining <= 0; }

  CPdfObject m_dict;
  CPdfStream* m_inner;
  bool m_limited;
  int64_t m_remaining;
};

TL_READER_END
