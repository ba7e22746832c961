// File streams, embedded views and the set-up of filters.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"

namespace readertest {
namespace {

// Byte i is 'a' + i % 23. As 23 is prime, a read that starts off by a round distance shows up as
// different text: off by 4096, for example, each letter moves by 4096 % 23 = 2.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + i % 23);
  return bytes;
}

TEST(ReaderStreams, FileStreamWindows) {
  const std::string bytes = Pattern(500);
  ByteFile file(bytes);
  // The window covers bytes 100 to 109. GetChar after the full read checks that the end holds, and
  // GetLength still gives the 10 set at the start, not what is left.
  CPdfStreamRef ten(file.NewStream(100, true, 10));
  EXPECT_EQ(ReadAll(ten.Get()), bytes.substr(100, 10));
  EXPECT_EQ(ten->GetChar(), -1);
  EXPECT_EQ(ten->GetLength(), 10);

  // A limited stream of length 0 is empty; an unlimited one reads on.
  CPdfStreamRef empty(file.NewStream(100, true, 0));
  EXPECT_EQ(empty->GetChar(), -1);
  CPdfStreamRef rest(file.NewStream(100));
  EXPECT_EQ(ReadAll(rest.Get()), bytes.substr(100));
  // An unlimited stream reports length 0, so callers cannot take GetLength as the number of bytes
  // to come.
  EXPECT_EQ(rest->GetLength(), 0);

  CPdfStreamRef moving(file.NewStream(50));
  EXPECT_EQ(moving->LookChar(), bytes[50]);
  // LookChar has not moved the position, so three reads lead from 50 to 53.
  for (int i = 0; i < 3; ++i) moving->GetChar();
  EXPECT_EQ(moving->GetPos(), 53);
  // With 2 as second argument the offset counts back from the end of the file. 500 - 1023 lies
  // before the file and becomes 0; 500 - 10 gives 490. Neither is held to the stream's own start
  // of 50.
  moving->SetPos(-1023, 2);
  EXPECT_EQ(moving->GetPos(), 0);
  moving->SetPos(-10, 2);
  EXPECT_EQ(moving->GetPos(), 490);
  EXPECT_EQ(ReadAll(moving.Get()), bytes.substr(490));
  // Reset goes back to the stream's start, 50, not to the start of the file.
  moving->Reset();
  EXPECT_EQ(moving->GetChar(), bytes[50]);
  // MoveStart adds to the start (50 + 5) and also takes the position there; after the one read
  // above it stood at 51.
  moving->MoveStart(5);
  EXPECT_EQ(moving->GetStart(), 55);
  EXPECT_EQ(moving->GetChar(), bytes[55]);
}

// Reads in the given steps: a positive size is one Read of that many
// bytes, -1 one GetChar; what is left is read a byte at a time.
std::string ReadInSteps(CPdfStream* stream, const std::vector<int>& steps) {
  std::string out;
  for (int step : steps) {
    if (step < 0) {
      const int c = stream->GetChar();
      // At the end GetChar gives -1, which adds nothing, so a step list may run past the data.
      if (c >= 0) out.push_back(char(c));
      continue;
    }
    std::string block(size_t(step), '\0');
    const int64_t got = stream->Read(reinterpret_cast<unsigned char*>(&block[0]), step);
    EXPECT_LE(got, step);
    // Read may give fewer bytes than asked. Without the cut, the zeros block was filled with would
    // end up in the result.
    block.resize(size_t(got));
    out += block;
  }
  return out + ReadAll(stream);
}

TEST(ReaderStreams, BlockReadsGiveTheBytesOfCharReads) {
  const std::string bytes = Pattern(30000);
  ByteFile file(bytes);
  struct Case {
    int64_t start;
    bool limited;
    int64_t length;
    std::vector<int> steps;
  };
  // The steps of the first case take 18197 bytes in all, and ReadAll fetches the other 11803, so a
  // switch between block and char reads that loses or repeats a byte shows in the comparison.
  for (const Case& c : {
           Case{0, false, 0, {-1, 4095, 1, 4096, 10000, -1, 3}},  // across buffers, to the end
           Case{7, true, 9000, {-1, 20000}},                       // a read cut by the limit
           Case{29990, false, 0, {5, 100, 100}},                   // reads past the end
           Case{100, true, 0, {50}},                               // an empty window
           Case{31000, false, 0, {10, -1}},                        // a start past the end
       }) {
    SCOPED_TRACE(::testing::Message() << c.start << " " << c.length);
    // substr throws for a position past the end of the string, so the start at 31000 needs its own
    // branch.
    const std::string expected =
        c.start >= int64_t(bytes.size()) ? "" : bytes.substr(size_t(c.start), c.limited ? size_t(c.length) : std::string::npos);
    CPdfStreamRef stream(file.NewStream(c.start, c.limited, c.length));
    EXPECT_EQ(ReadInSteps(stream.Get(), c.steps), expected);
    // The position counts file bytes from the stream's start: 7 + 9000 = 9007 in the second case.
    // A start past the end stays where it is, at 31000.
    EXPECT_EQ(stream->GetPos(), c.start + int64_t(expected.size()));
  }

  // A Flate stream hands out its inflated bytes the same way, a predictor's
  // too.
  for (const std::string& parms : {std::string(), std::string("/Predictor 12 /Columns 10")}) {
    std::string data = bytes.substr(0, 20000);
    std::string coded = data;
    if (!parms.empty()) {  // PNG rows of 10 bytes, each with filter type 0
      coded.clear();
      // Filter type 0 leaves a row unchanged, so both rounds expect the same data. The 2000 rows
      // take 11 coded bytes each, 22000 in all.
      for (size_t row = 0; row < data.size(); row += 10) coded += '\0' + data.substr(row, 10);
    }
    ParsedObject parsed(StreamBody("/Filter /FlateDecode /DecodeParms << " + parms + " >>", Deflate(coded)));
    ASSERT_TRUE(parsed.obj.IsStream());
    // The first five steps take 6026 bytes; the last asks for 30000 when only 13974 remain.
    EXPECT_EQ(ReadInSteps(parsed.obj.GetStream(), {-1, 1023, 1, 5000, -1, 30000}), data) << parms;
  }
}

TEST(ReaderStreams, SubStreamsOnOneHandleReadInTurn) {
  const std::string bytes = Pattern(2000);
  ByteFile file(bytes);
  CPdfStreamRef a(file.NewStream(0, true, 900));
  CPdfObject dict;
  dict.InitNull();
  // The start of 700 counts from the file, not from a, and the limit may pass a's end at 900: b
  // covers 700 to 1699. The two overlap and share one file handle, so each has to keep its own
  // place between the other's reads.
  CPdfStreamRef b(a->MakeSubStream(700, true, 1000, dict));
  std::string fromA, fromB;
  // From round 900 on a gives only -1 while b still has 100 bytes to go.
  for (int i = 0; i < 1000; ++i) {
    int c = a->GetChar();
    if (c >= 0) fromA.push_back(char(c));
    c = b->GetChar();
    if (c >= 0) fromB.push_back(char(c));
  }
  EXPECT_EQ(fromA, bytes.substr(0, 900));
  EXPECT_EQ(fromB, bytes.substr(700, 1000));
}

TEST(ReaderStreams, EmbeddedViews) {
  const std::string bytes = Pattern(40);
  ByteFile file(bytes);
  CPdfStreamRef inner(file.NewStream());
  CPdfObject noDict;
  noDict.InitNull();
  // The order matters, since the views read through the same inner stream and each goes on where
  // the last one stopped. Lengths 0 and -5 take nothing, the third view takes 4 bytes, the
  // unlimited one the other 36.
  const std::pair<bool, int64_t> limits[] = {{true, 0}, {true, -5}, {true, 4}, {false, 0}};
  std::string seen;
  for (const auto& [limited, length] : limits) {
    CPdfStreamRef view(new CPdfEmbedStream(inner.Get(), noDict, limited, length));
    const int looked = view->LookChar();
    const std::string got = ReadAll(view.Get());
    // Looking must not consume: the byte seen first has to be the first one read. The cast matches
    // the 0 to 255 range of LookChar.
    EXPECT_EQ(looked, got.empty() ? -1 : (unsigned char)got[0]);
    EXPECT_EQ(view->MakeSubStream(0, false, 0, noDict), nullptr);
    seen += got + "|";
  }
  EXPECT_EQ(seen, "||" + bytes.substr(0, 4) + "|" + bytes.substr(4) + "|");
}

TEST(ReaderStreams, FilterSetUp) {
  const std::string text = "decoded text";
  const std::string deflated = Deflate(text);
  struct Case {
    std::string dict;
    std::string data;
    std::string expected;  // the bytes, "err" or the exception message
  };
  // An array of one filter works like the bare name; an empty array, two filters or a wrong type
  // give an error object, and an unknown filter name throws. In the predictor rows, the second row
  // adds 01 01 to 01 02 and gives 02 03.
  const Case cases[] = {
      {"/Filter /FlateDecode", deflated, text},
      {"/Filter /Fl", deflated, text},
      {"/F /FlateDecode", deflated, text},
      {"/Filter [/FlateDecode] /DecodeParms []", deflated, text},
      {"", text, text},
      {"/Filter null", text, text},
      {"/Filter /DCTDecode", text, "Stream filter not supported"},
      {"/Filter [/DCTDecode]", text, "Stream filter not supported"},
      {"/Filter [/FlateDecode /FlateDecode]", deflated, "err"},
      {"/Filter []", deflated, "err"},
      {"/Filter [1]", deflated, "err"},
      {"/Filter 5", deflated, "err"},
      // Each row: filter type 2 (Up) and the difference to the row above.
      {"/Filter [/FlateDecode] /DecodeParms [<< /Predictor 12 /Columns 2 >>]",
       Deflate(std::string("\x02\x01\x02\x02\x01\x01", 6)), "\x01\x02\x02\x03"},
      {"/Filter /FlateDecode /DP << /Predictor 12 /Columns 2 >>",
       Deflate(std::string("\x02\x01\x02\x02\x01\x01", 6)), "\x01\x02\x02\x03"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      ParsedObject parsed(StreamBody(c.dict, c.data));
      // The read stays inside the try block because parsed owns the file the stream reads from.
      got = parsed.obj.IsStream() ? ReadAll(parsed.obj.GetStream()) : Describe(parsed.obj);
    } catch (const CPdfException& e) {
      got = e.GetMessage();
    }
    EXPECT_EQ(got, c.expected) << c.dict;
  }
}

TEST(ReaderStreams, RawCharsOnlyFromDecodingStreams) {
  ByteFile file("abc");
  CPdfStreamRef plain(file.NewStream());
  try {
    plain->GetRawChar();
    // Without this line the test would pass when nothing is thrown.
    ADD_FAILURE() << "no exception";
  } catch (const CPdfException& e) {
    EXPECT_STREQ(e.GetMessage(), "Internal: called getRawChar() on non-predictor stream");
  }
}

}  // namespace
}  // namespace readertest
