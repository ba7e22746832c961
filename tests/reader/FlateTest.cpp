// Flate decoding and the PNG and TIFF predictors, against encoders written
// here from the formats' definitions.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>

#include "ReaderTestSupport.h"
#include "reader/ReaderLimits.h"

namespace readertest {
namespace {

// All bytes of a Flate stream with the given decode parameters.
std::string Decode(const std::string& data, const std::string& parms = "") {
  // With empty parms the dictionary is "<< >>", so the decoder falls back on its defaults. The
  // stream pointer comes from parsed, so all reading is done before parsed goes out of scope.
  ParsedObject parsed(
      StreamBody("/Filter /FlateDecode /DecodeParms << " + parms + " >>", data));
  EXPECT_TRUE(parsed.obj.IsStream());
  CPdfStream* stream = parsed.obj.GetStream();
  // EXPECT_TRUE does not stop the test, so a null stream still has to be handled here.
  return stream ? ReadAll(stream) : "";
}

std::string RandomBytes(size_t size, unsigned seed) {
  // The standard fixes the sequence of mt19937 for a given seed, so a failure repeats with the
  // same bytes.
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = char(random() & 0xFF);
  return out;
}

// Both sizes round up to whole bytes. For one color, 1 bit and 13 columns, a row takes 2 bytes and
// a pixel counts as 1, because PNG filters look back by whole bytes, at least one.
struct Layout {
  int colors, bits, columns;
  int BytesPerPixel() const { return (colors * bits + 7) / 8; }
  int RowBytes() const { return (columns * colors * bits + 7) / 8; }
};

// PNG filtering of rows (type per row cycling through types).
std::string PngEncode(const std::string& data, const Layout& layout,
                      const std::vector<int>& types) {
  const int rowBytes = layout.RowBytes();
  const int bpp = layout.BytesPerPixel();
  std::string out;
  // The row above the first one counts as all zeros.
  std::string previous(size_t(rowBytes), '\0');
  // The data must consist of whole rows, since the inner loop indexes rowBytes bytes in each of
  // them.
  for (size_t row = 0; row * rowBytes < data.size(); ++row) {
    const std::string current = data.substr(row * rowBytes, size_t(rowBytes));
    const int type = types[row % types.size()];
    out.push_back(char(type));
    for (int i = 0; i < rowBytes; ++i) {
      const int left = i >= bpp ? (unsigned char)current[size_t(i - bpp)] : 0;
      const int up = (unsigned char)previous[size_t(i)];
      const int upperLeft = i >= bpp ? (unsigned char)previous[size_t(i - bpp)] : 0;
      int predicted = 0;
      if (type == 1) predicted = left;
      if (type == 2) predicted = up;
      // The sum is taken in int and may reach 510 before halving: 200 and 100 give 150, where a
      // byte sum would have wrapped.
      if (type == 3) predicted = (left + up) / 2;
      if (type == 4) {
        const int p = left + up - upperLeft;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upperLeft);
        // Ties go to left, then up, then upperLeft, and the decoder must use the same order. With
        // left 10, up 20 and upperLeft 12, p is 18 and the distances are 8, 2 and 6, so up is
        // chosen.
        predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upperLeft);
      }
      // The difference wraps modulo 256: 5 with a prediction of 10 is stored as 251.
      out.push_back(char((unsigned char)current[size_t(i)] - predicted));
    }
    // The unfiltered row is kept, because the decoder predicts from rows it has already restored.
    previous = current;
  }
  return out;
}

// Reads sample j with the highest bit first, across byte borders if needed. In the bytes AB CD
// with 4 bits, sample 3 starts at bit 12 and is D.
unsigned Sample(const std::string& row, int j, int bits) {
  const int bit = j * bits;
  unsigned value = 0;
  for (int b = 0; b < bits; ++b) {
    const int at = bit + b;
    value = (value << 1) | (((unsigned char)row[size_t(at / 8)] >> (7 - at % 8)) & 1);
  }
  return value;
}

// The inverse of Sample. It changes just the bits of sample j, so neighbors and the padding at the
// end of a row stay as they were.
void SetSample(std::string& row, int j, int bits, unsigned value) {
  for (int b = 0; b < bits; ++b) {
    const int at = j * bits + b;
    const unsigned char mask = (unsigned char)(1 << (7 - at % 8));
    const bool on = (value >> (bits - 1 - b)) & 1;
    row[size_t(at / 8)] = char(on ? (row[size_t(at / 8)] | mask) : (row[size_t(at / 8)] & ~mask));
  }
}

// TIFF horizontal differencing, sample by sample.
std::string TiffEncode(const std::string& data, const Layout& layout) {
  const int rowBytes = layout.RowBytes();
  const int samples = layout.columns * layout.colors;
  std::string out = data;
  for (size_t row = 0; row * rowBytes < data.size(); ++row) {
    // Differences are taken from this untouched copy; reading from encoded would subtract a left
    // neighbor that is already a difference.
    const std::string original = data.substr(row * rowBytes, size_t(rowBytes));
    std::string encoded = original;
    // Starting at colors leaves the first pixel as it is and pairs each later sample with the same
    // color of the pixel before.
    for (int j = layout.colors; j < samples; ++j) {
      const unsigned modulus = 1u << layout.bits;
      // Adding the modulus keeps the difference from going below zero: with 4 bits, 3 after 9
      // gives (3 + 16 - 9) % 16 = 10.
      const unsigned diff = (Sample(original, j, layout.bits) + modulus -
                             Sample(original, j - layout.colors, layout.bits)) % modulus;
      SetSample(encoded, j, layout.bits, diff);
    }
    out.replace(row * rowBytes, size_t(rowBytes), encoded);
  }
  return out;
}

std::string Parms(int predictor, const Layout& layout) {
  return "/Predictor " + std::to_string(predictor) + " /Colors " + std::to_string(layout.colors) +
         " /BitsPerComponent " + std::to_string(layout.bits) + " /Columns " +
         std::to_string(layout.columns);
}

TEST(ReaderFlate, PngPredictorsUndoEachRowType) {
  const Layout layouts[] = {{3, 8, 7}, {1, 16, 5}, {2, 4, 9}, {1, 1, 13}, {4, 8, 1}};
  unsigned seed = 1;
  for (const Layout& layout : layouts) {
    const std::string image = RandomBytes(size_t(layout.RowBytes()) * 12, seed++);
    // Nine types over twelve rows: the last three rows use types 0, 1 and 2 again. The order also
    // puts types 3 and 4 after different kinds of rows.
    const std::string encoded = PngEncode(image, layout, {0, 1, 2, 3, 4, 4, 3, 2, 1});
    // The same encoded bytes must decode alike under all three numbers, because the type byte of
    // each row, not the declared predictor, selects the filter.
    for (int predictor : {10, 12, 15}) {
      EXPECT_EQ(Decode(Deflate(encoded), Parms(predictor, layout)), image)
          << layout.colors << "x" << layout.bits << " predictor " << predictor;
    }
  }
}

TEST(ReaderFlate, UpPredictorAddsThePreviousRow) {
  // Columns 5, rows of six bytes led by type 2: running sums from zero.
  std::string encoded;
  for (int row = 0; row < 3; ++row) encoded += std::string("\x02\x01\x02\x03\x04\x05", 6);
  // Colors and BitsPerComponent are left out, so their PDF defaults of 1 and 8 make each row five
  // bytes.
  EXPECT_EQ(Decode(Deflate(encoded), "/Predictor 12 /Columns 5"),
            std::string("\x01\x02\x03\x04\x05\x02\x04\x06\x08\x0a\x03\x06\x09\x0c\x0f", 15));
  // A type byte above 4 copies the row; a partial last row is dropped.
  EXPECT_EQ(Decode(Deflate(std::string("\x05\x07\x08\x02\x01", 5)), "/Predictor 15 /Columns 2"),
            "\x07\x08");
}

TEST(ReaderFlate, TiffPredictorAddsTheSampleToTheLeft) {
  const Layout layouts[] = {{3, 8, 6}, {1, 1, 21}, {2, 16, 4}, {1, 4, 7}, {3, 2, 5}};
  unsigned seed = 100;
  for (const Layout& layout : layouts) {
    // Some layouts leave spare bits, such as 21 one-bit samples in 3 bytes. The image has random
    // bits there and the encoder copies them, so the decoder must pass them through unchanged.
    const std::string image = RandomBytes(size_t(layout.RowBytes()) * 5, seed++);
    EXPECT_EQ(Decode(Deflate(TiffEncode(image, layout)), Parms(2, layout)), image)
        << layout.colors << "x" << layout.bits;
  }
}

TEST(ReaderFlate, PlainAndWholeRowPredictors) {
  const std::string data = RandomBytes(10, 7);
  EXPECT_EQ(Decode(Deflate(data), "/Predictor 1 /Columns 4"), data);
  EXPECT_EQ(Decode(Deflate(data)), data);
  // Ten bytes in rows of four: this predictor hands out whole rows only, so the last two bytes are
  // dropped, while predictor 1 above returns all ten.
  EXPECT_EQ(Decode(Deflate(data), "/Predictor 3 /Columns 4"), data.substr(0, 8));
}

TEST(ReaderFlate, LongBackReferenceAndLargeOutput) {
  const std::string half = RandomBytes(3000, 9);
  // Random bytes hardly compress by themselves, so the repeats can be coded as references 3000
  // bytes back.
  EXPECT_EQ(Decode(Deflate(half + half + half)), half + half + half);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  // The text is 208890 bytes, far more than Deflate's 32 KiB window, so the output has to go round
  // the window several times.
  EXPECT_EQ(Decode(Deflate(text)), text);
}

TEST(ReaderFlate, LookCharMatchesGetChar) {
  const Layout layout{1, 8, 3};
  const std::string image = RandomBytes(9, 11);
  // Runs once without a predictor and once with one, so that peeking is checked on both kinds of
  // output.
  for (const std::string& parms : {std::string(), Parms(12, layout)}) {
    const std::string data = parms.empty() ? image : PngEncode(image, layout, {2});
    ParsedObject parsed(StreamBody("/Filter /FlateDecode /DecodeParms << " + parms + " >>",
                                   Deflate(data)));
    CPdfStream* stream = parsed.obj.GetStream();
    ASSERT_NE(stream, nullptr);
    std::string out;
    for (;;) {
      // Looking first must not consume the byte, and at the end both calls must give the same
      // negative value.
      const int looked = stream->LookChar();
      const int got = stream->GetChar();
      ASSERT_EQ(looked, got);
      if (got < 0) break;
      out.push_back(char(got));
    }
    EXPECT_EQ(out, image);
  }
}

TEST(ReaderFlate, DamagedData) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "word" + std::to_string(i) + " ";
  const std::string good = Deflate(text);

  // Not zlib at all: nothing.
  EXPECT_EQ(Decode("plain text, not compressed"), "");
  // A wrong checksum: every byte inflated before it is kept.
  std::string badChecksum = good;
  // A zlib stream ends with its Adler-32 checksum, so changing the last byte leaves the compressed
  // data itself intact.
  badChecksum.back() = char(badChecksum.back() ^ 0x5A);
  EXPECT_EQ(Decode(badChecksum), text);
  // Cut short: what was inflated so far.
  const std::string cut = Decode(good.substr(0, good.size() / 2));
  EXPECT_FALSE(cut.empty());
  // Whatever came out must be an exact beginning of the text, with no stray bytes after it.
  EXPECT_EQ(text.compare(0, cut.size(), cut), 0);
}

TEST(ReaderFlate, UnusablePredictorParametersReadEmpty) {
  const std::string data = Deflate(RandomBytes(64, 3));
  // Zero columns, a negative color count, unsupported sample sizes and a row size too large for an
  // int all give no output, rather than the data without its predictor undone.
  for (const char* parms :
       {"/Predictor 12 /Columns 0", "/Predictor 12 /Colors -1", "/Predictor 12 /BitsPerComponent 3",
        "/Predictor 2 /BitsPerComponent 32", "/Predictor 12 /Columns 2147483647 /Colors 4"}) {
    EXPECT_EQ(Decode(data, parms), "") << parms;
  }
}

TEST(ReaderFlate, OutputIsBounded) {
  // 256 MiB of zeros compress to a few hundred kilobytes.
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
  const std::string zeros(1 << 20, '\0');
  std::string compressed;
  char out[1 << 16];
  for (int block = 0; block < 256; ++block) {
    // The same 1 MiB block is fed 256 times, so the full input is never held in memory.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    zs.avail_in = uInt(zeros.size());
    const int flush = block == 255 ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer may mean that more is waiting, so deflate is called until it leaves
    // space. Stopping earlier would lose compressed bytes.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out);
      zs.avail_out = sizeof out;
      deflate(&zs, flush);
      compressed.append(out, sizeof out - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);

  ParsedObject parsed(StreamBody("/Filter /FlateDecode", compressed));
  CPdfStream* stream = parsed.obj.GetStream();
  ASSERT_NE(stream, nullptr);
  int64_t total = 0;
  while (stream->GetChar() >= 0) ++total;
  // The stream must end exactly at the limit. This can hold only while kMaxFlateOutput is no
  // larger than the 268435456 zeros that were compressed, so raising it beyond that needs more
  // blocks here.
  EXPECT_EQ(total, pdfreader::TL_READER_NAMESPACE::kMaxFlateOutput);
}

}  // namespace
}  // namespace readertest
