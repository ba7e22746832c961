// File streams, embedded views and the set-up of filters.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"

namespace readertest {
namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + i % 23);
  return bytes;
}

TEST(ReaderStreams, FileStreamWindows) {
  const std::string bytes = Pattern(500);
  ByteFile file(bytes);
  CPdfStreamRef ten(file.NewStream(100, true, 10));
  EXPECT_EQ(ReadAll(ten.Get()), bytes.substr(100, 10));
  EXPECT_EQ(ten->GetChar(), -1);
  EXPECT_EQ(ten->GetLength(), 10);

  // A limited stream of length 0 is empty; an unlimited one reads on.
  CPdfStreamRef empty(file.NewStream(100, true, 0));
  EXPECT_EQ(empty->GetChar(), -1);
  CPdfStreamRef rest(file.NewStream(100));
  EXPECT_EQ(ReadAll(rest.Get()), bytes.substr(100));
  EXPECT_EQ(rest->GetLength(), 0);

  CPdfStreamRef moving(file.NewStream(50));
  EXPECT_EQ(moving->LookChar(), bytes[50]);
  for (int i = 0; i < 3; ++i) moving->GetChar();
  EXPECT_EQ(moving->GetPos(), 53);
  moving->SetPos(-1023, 2);
  EXPECT_EQ(moving->GetPos(), 0);
  moving->SetPos(-10, 2);
  EXPECT_EQ(moving->GetPos(), 490);
  EXPECT_EQ(ReadAll(moving.Get()), bytes.substr(490));
  moving->Reset();
  EXPECT_EQ(moving->GetChar(), bytes[50]);
  moving->MoveStart(5);
  EXPECT_EQ(moving->GetStart(), 55);
  EXPECT_EQ(moving->GetChar(), bytes[55]);
}

TEST(ReaderStreams, SubStreamsOnOneHandleReadInTurn) {
  const std::string bytes = Pattern(2000);
  ByteFile file(bytes);
  CPdfStreamRef a(file.NewStream(0, true, 900));
  CPdfObject dict;
  dict.InitNull();
  CPdfStreamRef b(a->MakeSubStream(700, true, 1000, dict));
  std::string fromA, fromB;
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
  const std::pair<bool, int64_t> limits[] = {{true, 0}, {true, -5}, {true, 4}, {false, 0}};
  std::string seen;
  for (const auto& [limited, length] : limits) {
    CPdfStreamRef view(new CPdfEmbedStream(inner.Get(), noDict, limited, length));
    const int looked = view->LookChar();
    const std::string got = ReadAll(view.Get());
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
    ADD_FAILURE() << "no exception";
  } catch (const CPdfException& e) {
    EXPECT_STREQ(e.GetMessage(), "Internal: called getRawChar() on non-predictor stream");
  }
}

}  // namespace
}  // namespace readertest
