#pragma once
// Inflates the bytes of another stream with zlib, undoing a predictor when
// the decode parameters name one. Read once, from creation on.
#include <memory>
#include <vector>

#include <zlib.h>

#include "reader/PdfStream.h"
#include "reader/PdfStreamPredictor.h"

TL_READER_BEGIN

class CPdfFlateStream : public CPdfStream {
 public:
  // A new stream (one reference) that takes over the caller's reference to
  // input (on success; when this throws, the caller still holds it).
  static CPdfFlateStream* Create(CPdfStream* input, int predictor, int columns, int colors,
                                 int bitsPerComponent);

  void Reset() override;
  void Close() override;
  int GetChar() override;
  int GetRawChar() override;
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
  ~CPdfFlateStream() override;

 private:
  explicit CPdfFlateStream(CPdfStream* input);
  bool Refill();
  int LookRawChar();

  static constexpr int kOutputSize = 1024;

  CPdfStream* m_input;
  std::unique_ptr<CPdfStreamPredictor> m_predictor;
  z_stream m_zstream;
  bool m_zstreamReady = false;
  bool m_ended = false;
  int64_t m_produced = 0;
  std::vector<unsigned char> m_data;
  unsigned char m_output[kOutputSize];
  int m_readPtr = 0;
  int m_endPtr = 0;
};

TL_READER_END
