// Objects kept in object streams, parsed and raw.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"

namespace readertest {
namespace {

// An open file whose object stream 5 holds data with the given First and
// N; objects 10, 11 and 12 are listed in it at indexes 0, 1 and 0.
class ObjectStreamFile {
 public:
  ObjectStreamFile(const std::string& streamDict, const std::string& data) {
    XRefStreamSpec spec;
    spec.objects = {{1, "<< /Type /Catalog >>"}, {5, StreamBody(streamDict, data)}};
    spec.compressed = {{10, {5, 0}}, {11, {5, 1}}, {12, {5, 0}}};
    const std::string path = m_dir.Write("objstm.pdf", BuildXRefStreamPdf(spec));
    testing::internal::CaptureStdout();
    m_file.Open(path.c_str());
    testing::internal::GetCapturedStdout();
  }
  CPdfXRef* XRef() { return m_file.GetXRef(); }
  std::string Fetch(int num) {
    CPdfObject obj;
    XRef()->Fetch(num, 0, obj);
    return Describe(obj);
  }
  std::string Raw(int num) {
    int64_t length = 0;
    const unsigned char* bytes = XRef()->GetRawObjectBytes(num, 0, length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), size_t(length)) : "none";
  }
  std::string RawText(int num) {
    const std::vector<unsigned char> text =
        ReadRawObjectText(m_file.GetFileHandle(), num, XRef(), XRef()->GetEntries());
    return std::string(text.begin(), text.end());
  }

 private:
  TempDir m_dir;
  CPdfFile m_file;
};

std::string Pad(std::string text, size_t size) {
  text.resize(size, ' ');
  return text;
}

TEST(ReaderObjectStreams, ObjectsReadOnlyTheirOwnBytes) {
  // First 20; object 10 from 20 to 24 (an array cut short), 11 from 25.
  ObjectStreamFile file("/Type /ObjStm /N 2 /First 20", Pad("10 0 11 5", 20) + "[1 2 3] (x)");
  EXPECT_EQ(file.Fetch(10), "array:2");
  EXPECT_EQ(file.Fetch(11), "int:3");
  // Index 0 holds object 10, not 12.
  EXPECT_EQ(file.Fetch(12), "null");
  EXPECT_EQ(file.Raw(10), "[1 2 ");
  EXPECT_EQ(file.Raw(11), "3] (x)");
  EXPECT_EQ(file.Raw(12), "none");
}

TEST(ReaderObjectStreams, FirstOffsetIsSkipped) {
  ObjectStreamFile file("/N 2 /First 20", Pad("10 3 11 8", 20) + "XYZ(ok) (two)");
  EXPECT_EQ(file.Fetch(10), "str:ok");
  EXPECT_EQ(file.Fetch(11), "str:two");
  EXPECT_EQ(file.Raw(10), "(ok) ");
}

TEST(ReaderObjectStreams, BadHeadersGiveEmptyStreams) {
  const std::pair<const char*, std::string> cases[] = {
      {"/N 0 /First 20", Pad("10 0 11 5", 20) + "(a) (b)"},
      {"/N 2", Pad("10 0 11 5", 20) + "(a) (b)"},
      {"/N 2 /First -1", Pad("10 0 11 5", 20) + "(a) (b)"},
      {"/N 2 /First 20", Pad("10 /x 11 5", 20) + "(a) (b)"},
      {"/N 3 /First 20", Pad("10 0 11 5", 20) + "(a) (b)"},
      {"/N 99999999 /First 20", Pad("10 0 11 5", 20) + "(a) (b)"},
  };
  for (const auto& [dict, data] : cases) {
    ObjectStreamFile file(dict, data);
    EXPECT_EQ(file.Fetch(10), "null") << dict;
    EXPECT_EQ(file.Raw(10), "none") << dict;
  }
  // Offsets that run backwards or past the data: the data is read forward
  // only, and a negative length gives nothing.
  ObjectStreamFile backwards("/N 2 /First 20", Pad("10 5 11 0", 20) + "(a) (b)");
  EXPECT_EQ(backwards.Fetch(10), "eof");
  EXPECT_EQ(backwards.Fetch(11), "cmd:b");
  EXPECT_EQ(backwards.Raw(10), "none");
  ObjectStreamFile beyond("/N 2 /First 20", Pad("10 0 11 900", 20) + "(a) (b)");
  EXPECT_EQ(beyond.Raw(11), "none");
}

TEST(ReaderObjectStreams, RawTextFraming) {
  ObjectStreamFile file("/N 2 /First 20", Pad("10 0 11 6", 20) + "(ten) 12345");
  if (kMetadataBuild) {
    EXPECT_EQ(file.RawText(10), "10 0 obj\n(ten) endobj\r");
    // "endobj" must not run into the number at the object's end.
    EXPECT_EQ(file.RawText(11), "11 0 obj\n12345\nendobj\r");
  } else {
    EXPECT_EQ(file.RawText(10), "10 0 obj\r(ten)  endobj\r");
    EXPECT_EQ(file.RawText(11), "11 0 obj\r12345 endobj\r");
  }
  EXPECT_EQ(file.RawText(12), "");
  try {
    file.Raw(99);
    ADD_FAILURE() << "no exception";
  } catch (const CPdfException& e) {
    EXPECT_STREQ(e.GetMessage(), kMetadataBuild ? "Corrupted PDF file" : "Corrupted PDF file type 2");
  }
}

TEST(ReaderObjectStreams, CompressedObjectStream) {
  const std::string data = Pad("10 0 11 5", 20) + "(ab) << /K [1 2] >>";
  ObjectStreamFile file("/N 2 /First 20 /Filter /FlateDecode", Deflate(data));
  // Not found the way it is listed: the dictionary needs the real Length.
  EXPECT_EQ(file.Fetch(11), "dict:1");
  EXPECT_EQ(file.Fetch(10), "str:ab");
  EXPECT_EQ(file.Raw(11), "<< /K [1 2] >>");
}

// A cross-reference stream whose index field is two bytes wide keeps only
// the low 16 bits of an index past 65535.
TEST(ReaderObjectStreams, IndexesPast65535AreFoundByTheirLow16Bits) {
  constexpr int kCount = 65540;
  std::vector<std::pair<int, std::string>> objects;
  for (int k = 0; k < kCount; ++k) objects.emplace_back(10 + k, std::to_string(k));
  XRefStreamSpec spec;
  spec.objects = {{1, "<< /Type /Catalog >>"}, {5, ObjectStreamBody(objects)}};
  // Object -> (stream, index as the table holds it, wrapped to 16 bits).
  spec.compressed = {{11, {5, 1}},                  // index 1 itself
                     {10 + 65537, {5, 65537}},      // stands at 65537
                     {10 + 65538, {5, 5}},          // 5 and 65541 hold others
                     {10 + kCount - 1, {5, kCount - 1}}};
  TempDir dir;
  const std::string path = dir.Write("wrapped.pdf", BuildXRefStreamPdf(spec));
  testing::internal::CaptureStdout();
  CPdfFile file;
  file.Open(path.c_str());
  testing::internal::GetCapturedStdout();
  CPdfXRef* xref = file.GetXRef();
  ASSERT_EQ(xref->GetEntries()[10 + 65537].gen, 1);

  const std::pair<int, const char*> cases[] = {
      {11, "int:1"}, {10 + 65537, "int:65537"}, {10 + 65538, "null"}, {10 + kCount - 1, "int:65539"}};
  for (const auto& [num, fetched] : cases) {
    CPdfObject obj;
    xref->Fetch(num, 0, obj);
    EXPECT_EQ(Describe(obj), fetched) << num;
    int64_t length = 0;
    const unsigned char* bytes = xref->GetRawObjectBytes(num, 0, length);
    const std::string raw = bytes ? std::string(reinterpret_cast<const char*>(bytes), size_t(length)) : "none";
    EXPECT_EQ(raw, std::string(fetched) == "null" ? "none" : std::string(fetched).substr(4) + "\n") << num;
  }
}

}  // namespace
}  // namespace readertest
