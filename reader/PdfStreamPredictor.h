#pragma once
// Undoes a PNG (10 to 15) or TIFF (2) predictor row by row over the
// inflated bytes of a Flate stream.
#include <cstdint>
#include <vector>

#include "reader/ReaderVariant.h"

TL_READER_BEGIN

class CPdfStream;

class CPdfStreamPredictor {
 public:
  // stream gives the raw bytes through GetRawChar; it is not owned.
  CPdfStreamPredictor(CPdfStream* stream, int predictor, int columns, int colors,
                      int bitsPerComponent);

  // False when the parameters are unusable (non-positive, unsupported bit
  // depth, or a row too large); the stream then reads as empty.
  bool IsOk() const { return m_ok; }
  int GetChar();
  int LookChar();

 private:
  bool GetNextLine();
  void UndoTiffDifferencing();

  CPdfStream* m_stream;
  int m_predictor;
  int m_colors = 0;
  int m_bitsPerComponent = 0;
  int64_t m_valuesPerRow = 0;
  int m_bytesPerPixel = 0;
  int m_rowSize = 0;
  // The first bytes-per-pixel bytes stay zero: the pixel left of the first.
  std::vector<uint8_t> m_row;
  std::vector<uint8_t> m_prevRow;
  int m_pos = 0;
  bool m_ok = false;
};

TL_READER_END
