// Tokens and objects.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"

namespace readertest {
namespace {

struct TokenCase {
  const char* input;
  std::vector<std::string> tokens;
};

// Integers clamp to 32 bits, a lone minus reads as 0, a second dot ends the number and drops the
// rest, and a leading plus makes a command. Octal escapes take at most three digits and keep the
// low byte, so \1012 is A and 2, and \777 (511) is FF.
TEST(ReaderLexer, TokenTable) {
  // In hex strings a bad or missing digit counts as 0, so <41424> ends in 40, which is @. In names
  // #4x gives @ the same way, but #zz stays as written because its first digit is bad. A vertical
  // tab is no white space; its literal is split so that b isn't read as part of the hex escape.
  const TokenCase cases[] = {
      {"+5", {"cmd:+5"}},
      {"-", {"int:0"}},
      {"1.2.3", {"real:1.2"}},
      {".5 -.5 5.", {"real:0.5", "real:-0.5", "real:5"}},
      {"123 -17 0042", {"int:123", "int:-17", "int:42"}},
      {"99999999999 -99999999999", {"int:2147483647", "int:-2147483648"}},
      {"1-2", {"int:1", "int:-2"}},
      {"(a(b)c)", {"str:a(b)c"}},
      {"(\\101\\1012)", {"str:AA2"}},
      {"(\\n\\r\\t\\b\\f\\(\\)\\\\\\q)", {"str:\n\r\t\b\f()\\q"}},
      {"(ab\\\ncd)(ab\\\r\ncd)(ab\\\rcd)", {"str:abcd", "str:abcd", "str:abcd"}},
      {"(\\777)", {"str:\xFF"}},
      {"(unterminated", {"str:unterminated"}},
      {"<41424>", {"str:AB@"}},
      {"<4G41>", {"str:@A"}},
      {"< 4 1\n42 >", {"str:AB"}},
      {"<0041>", {"str:"}},
      {"/A#41", {"name:AA"}},
      {"/A#4x /B", {"name:A@", "name:B"}},
      {"/A#zz", {"name:A#zz"}},
      {"/A/B", {"name:A", "name:B"}},
      {"/", {"name:"}},
      {"{ } ) >", {"err", "err", "err", "err"}},
      {"<< >> [ ]", {"cmd:<<", "cmd:>>", "cmd:[", "cmd:]"}},
      {"true false null obj", {"bool:1", "bool:0", "null", "cmd:obj"}},
      {"% comment\n1 %another\r2", {"int:1", "int:2"}},
      {"a\x0b" "b", {"cmd:a\x0b" "b"}},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(Tokens(c.input), c.tokens) << "input: " << c.input;
  }
}

TEST(ReaderLexer, ZeroByteInsideLiteralString) {
  // Raw zero bytes are kept (ending the value) or dropped, by build.
  const std::string input("(a\0bc)", 6);
  // The length 6 counts the zero byte, where a plain C string would end.
  EXPECT_EQ(Tokens(input), std::vector<std::string>{kMetadataBuild ? "str:abc" : "str:a"});
  // A zero written as an octal escape has the same two outcomes; here it comes first, so the build
  // that keeps it shows an empty value.
  EXPECT_EQ(Tokens("(\\0abc)"),
            std::vector<std::string>{kMetadataBuild ? "str:abc" : "str:"});
}

TEST(ReaderParser, ObjectTable) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"12 0 R", {"ref:12,0"}},
      {"12 0 obj", {"int:12", "int:0", "cmd:obj"}},
      {"1 2", {"int:1", "int:2"}},
      {"[1 2 3 0 R] x", {"array:3", "cmd:x"}},
      {"<< /A 1 /B [1 2] >> x", {"dict:2", "cmd:x"}},
      // A key directly before ">>" takes it as its value.
      {"<< /A >> /B 2 >> x", {"dict:2", "cmd:x"}},
      // Non-names in key position are skipped, an error after a key drops it.
      {"<< 5 /A ) /B 2 >>", {"dict:1"}},
      {"[1 2", {"array:2"}},
      {"<< /A 1", {"dict:1"}},
  };
  for (const auto& [input, expected] : cases) {
    ByteFile file(input);
    // The parser gets no cross-reference table, and the table above expects references to come
    // back as such.
    CPdfParser parser(nullptr, file.NewStream());
    std::vector<std::string> got;
    for (int i = 0; i < 20; ++i) {
      CPdfObject obj;
      parser.GetObj(obj);
      if (obj.IsEof()) break;
      got.push_back(Describe(obj));
    }
    EXPECT_EQ(got, expected) << "input: " << input;
  }
}

TEST(ReaderParser, KeyFollowedByEndTakesItAsValue) {
  ParsedObject parsedDict("<< /A >> /B 2 >>");
  CPdfObject& dict = parsedDict.obj;
  CPdfObject a, b;
  dict.GetDict()->Lookup("A", a);
  dict.GetDict()->Lookup("B", b);
  EXPECT_TRUE(a.IsCmd(">>"));
  EXPECT_EQ(b.GetInt(), 2);
}

TEST(ReaderParser, DeepNestingIsBoundedAndConsumed) {
  const int depth = 100000;
  ParsedObject parsedObj(std::string(depth, '[') + std::string(depth, ']') + " 7");
  CPdfObject& obj = parsedObj.obj;
  ASSERT_TRUE(obj.IsArray());
  // Walk down to the innermost array the parser kept.
  int levels = 1;
  CPdfObject inner(obj);
  // An empty array ends an uncut nest; where the depth limit cut it, the last kept array holds an
  // error object.
  while (inner.GetArray()->GetLength() > 0) {
    CPdfObject next;
    inner.GetArray()->Get(0, next);
    if (!next.IsArray()) {
      EXPECT_TRUE(next.IsError());
      break;
    }
    inner = next;
    ++levels;
  }
  EXPECT_LE(levels, 300);

  std::string text;
  // None of these is closed, so the parser has to unwind at the end of the input and still return
  // the outer dictionary.
  for (int i = 0; i < depth; ++i) text += "<</A ";
  ParsedObject parsedDicts(text);
  CPdfObject& dicts = parsedDicts.obj;
  EXPECT_TRUE(dicts.IsDict());
}

TEST(ReaderParser, StreamDataStartsAfterTheLineEnd) {
  // Length 5 is exactly HELLO, so both bytes of the line end must be skipped: with only the first
  // gone, the data would read as a line feed and HELL.
  const std::string body = "<< /Length 5 >>stream\r\nHELLO\nendstream";
  ParsedObject parsedObj(body + " 9");
  CPdfObject& obj = parsedObj.obj;
  ASSERT_TRUE(obj.IsStream());
  CPdfStream* stream = obj.GetStream();
  EXPECT_EQ(ReadAll(stream), "HELLO");
  CPdfObject length;
  stream->GetDict()->Lookup("Length", length);
  EXPECT_EQ(length.GetInt(), 5);
}

TEST(ReaderParser, StreamLengthRules) {
  struct Case {
    const char* text;
    const char* expected;  // "stream:<data>", "err" or "throw"
  };
  // A length that is negative, real or an unresolved reference gives an error object, and so does
  // a list of two filters. An unsupported single filter, or a length with no endstream behind it,
  // throws.
  const Case cases[] = {
      {"<< /Length 0 >>stream\n\nendstream", "stream:"},
      {"<< /Length -1 >>stream\nABC\nendstream", "err"},
      {"<< /Length 1.5 >>stream\nABC\nendstream", "err"},
      {"<< /Length 9 0 R >>stream\nABC\nendstream", "err"},
      {"<< /Length 3 /Filter /DCTDecode >>stream\nABC\nendstream", "throw"},
      {"<< /Length 3 /Filter [/A /B] >>stream\nABC\nendstream", "err"},
      {"<< /Length 3 >>stream\nABC\nnotend", "throw"},
      {"<< /Length 3000 >>stream\nABC\nendstream", "throw"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      ParsedObject parsedObj(c.text);
      CPdfObject& obj = parsedObj.obj;
      got = obj.IsStream() ? "stream:" + ReadAll(obj.GetStream()) : Describe(obj);
    } catch (const CPdfException& e) {
      got = "throw";
      // Only the DCTDecode text fails on its filter; the other throwing cases fail on the missing
      // endstream.
      if (std::string(c.text).find("DCT") != std::string::npos) {
        EXPECT_STREQ(e.GetMessage(), "Stream filter not supported");
      } else {
        EXPECT_STREQ(e.GetMessage(), "Missing 'endstream'");
      }
    }
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace readertest
