#include "reader/PdfStreamPredictor.h"

#include <cstdlib>

#include "reader/PdfStream.h"
#include "reader/ReaderLimits.h"

TL_READER_BEGIN

namespace {

int Paeth(int left, int up, int upperLeft) {
  const int p = left + up - upperLeft;
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - up);
  const int pc = std::abs(p - upperLeft);
  if (pa <= pb && pa <= pc) return left;
  if (pb <= pc) return up;
  return upperLeft;
}

// Sample j of a row of packed samples, most significant bits first.
unsigned GetSample(const uint8_t* data, int64_t j, int bits) {
  if (bits == 8) return data[j];
  if (bits == 16) return (unsigned(data[2 * j]) << 8) | data[2 * j + 1];
  const int64_t bit = j * bits;
  const int shift = 8 - bits - int(bit % 8);
  return (data[bit / 8] >> shift) & ((1u << bits) - 1);
}

void SetSample(uint8_t* data, int64_t j, int bits, unsigned value) {
  if (bits == 8) {
    data[j] = uint8_t(value);
  } else if (bits == 16) {
    data[2 * j] = uint8_t(value >> 8);
    data[2 * j + 1] = uint8_t(value);
  } else {
    const int64_t bit = j * bits;
    const int shift = 8 - bits - int(bit % 8);
    const unsigned mask = ((1u << bits) - 1) << shift;
    data[bit / 8] = uint8_t((data[bit / 8] & ~mask) | ((value << shift) & mask));
  }
}

}  // namespace

CPdfStreamPredictor::CPdfStreamPredictor(CPdfStream* stream, int predictor, int columns,
                                         int colors, int bitsPerComponent)
    : m_stream(stream), m_predictor(predictor) {
  const bool bitsOk = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
                      bitsPerComponent == 8 || bitsPerComponent == 16;
  if (columns <= 0 || colors <= 0 || !bitsOk) return;
  const int64_t valuesPerRow = int64_t(columns) * colors;
  const int64_t bytesPerPixel = (int64_t(colors) * bitsPerComponent + 7) / 8;
  const int64_t rowSize = (valuesPerRow * bitsPerComponent + 7) / 8 + bytesPerPixel;
  if (rowSize > kMaxPredictorRow) return;
  m_colors = colors;
  m_bitsPerComponent = bitsPerComponent;
  m_valuesPerRow = valuesPerRow;
  m_bytesPerPixel = int(bytesPerPixel);
  m_rowSize = int(rowSize);
  m_row.assign(size_t(rowSize), 0);
  m_pos = m_rowSize;
  m_ok = true;
}

int CPdfStreamPredictor::GetChar() {
  if (m_pos >= m_rowSize && !GetNextLine()) return -1;
  return m_row[size_t(m_pos++)];
}

int CPdfStreamPredictor::LookChar() {
  if (m_pos >= m_rowSize && !GetNextLine()) return -1;
  return m_row[size_t(m_pos)];
}

bool CPdfStreamPredictor::GetNextLine() {
  if (!m_ok) return false;
  int rowFilter = m_predictor;
  if (m_predictor >= 10) {
    const int type = m_stream->GetRawChar();
    if (type < 0) return false;
    rowFilter = type + 10;
  }
  // Up and upper-left come from the previous row, which the loop overwrites.
  m_prevRow = m_row;
  const int bpp = m_bytesPerPixel;
  for (int i = bpp; i < m_rowSize; ++i) {
    const int raw = m_stream->GetRawChar();
    if (raw < 0) return false;
    const int left = m_row[size_t(i - bpp)];
    const int up = m_prevRow[size_t(i)];
    const int upperLeft = m_prevRow[size_t(i - bpp)];
    int predicted = 0;
    switch (rowFilter) {
      case 11:
        predicted = left;
        break;
      case 12:
        predicted = up;
        break;
      case 13:
        predicted = (left + up) / 2;
        break;
      case 14:
        predicted = Paeth(left, up, upperLeft);
        break;
      default:
        break;
    }
    m_row[size_t(i)] = uint8_t(predicted + raw);
  }
  if (m_predictor == 2) UndoTiffDifferencing();
  m_pos = bpp;
  return true;
}

void CPdfStreamPredictor::UndoTiffDifferencing() {
  uint8_t* data = m_row.data() + m_bytesPerPixel;
  const unsigned modulus = 1u << m_bitsPerComponent;
  for (int64_t j = m_colors; j < m_valuesPerRow; ++j) {
    const unsigned sum = GetSample(data, j, m_bitsPerComponent) +
                         GetSample(data, j - m_colors, m_bitsPerComponent);
    SetSample(data, j, m_bitsPerComponent, sum % modulus);
  }
}

TL_READER_END
