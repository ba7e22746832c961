// Opening files, raw object text and the byte searches.
#include <gtest/gtest.h>

#include <cstring>

#include "ReaderTestSupport.h"

namespace readertest {
namespace {

// Returns the message of the CPdfException that Open throws, or "" when nothing is thrown, so
// comparing with a real message also catches an open that wrongly succeeds. The state checks sit
// inside the catch block because the object must already be closed, with a null handle, before its
// destructor runs.
std::string OpenFailure(const std::string& path) {
  CPdfFile file;
  try {
    file.Open(path.c_str());
  } catch (const CPdfException& e) {
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFileHandle(), nullptr);
    return e.GetMessage();
  }
  return "";
}

TEST(ReaderFile, OpenFailureMessages) {
  TempDir dir;
  const std::string missing = dir.Path() + "/missing.pdf";
  if (kMetadataBuild) {
    EXPECT_EQ(OpenFailure(missing), "Can't open file");
    EXPECT_EQ(OpenFailure(dir.Path()), "Can't open file");
  } else {
    // The numbers are errno values on Linux: 2 is ENOENT for the missing path, 21 is EISDIR for
    // the folder.
    EXPECT_EQ(OpenFailure(missing), "Can't open file: '" + missing + "', err no: 2");
    EXPECT_EQ(OpenFailure(dir.Path()), "Can't open file: '" + dir.Path() + "', err no: 21");
  }
}

TEST(ReaderFile, OpenCloseAndOpenAgain) {
  TempDir dir;
  const std::string path = dir.Write("doc.pdf", SimpleDocument(2));
  CPdfFile file;
  testing::internal::CaptureStdout();
  file.Open(path.c_str());
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, kMetadataBuild ? "Input file: " + path : "");
  EXPECT_TRUE(file.IsOpen());
  EXPECT_NE(file.GetFileHandle(), nullptr);
  file.Close();
  // A second Close on an already closed file has to be harmless.
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetXRef(), nullptr);
  testing::internal::CaptureStdout();
  file.Open(path.c_str());
  // Opening again without a Close in between must leave a usable cross-reference table, which the
  // root number below confirms.
  file.Open(path.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(file.GetXRef()->GetRootNum(), 1);
}

TEST(ReaderFile, HeaderWindow) {
  TempDir dir;
  for (const size_t junk : {size_t(0), size_t(100), size_t(1017), size_t(1018)}) {
    PdfSpec spec;
    spec.prefix = std::string(junk, 'x');
    spec.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    spec.objects[2] = "<< /Type /Pages /Count 3 >>";
    const std::string path = dir.Write("junk.pdf", BuildPdf(spec));
    CPdfFile file;
    testing::internal::CaptureStdout();
    // The exception is swallowed because the outcome is judged by IsOpen afterwards, which must be
    // true up to 1017 bytes of junk and false at 1018.
    try {
      file.Open(path.c_str());
    } catch (const CPdfException&) {
    }
    testing::internal::GetCapturedStdout();
    // Offsets were written from the header; a header past byte 1017 is
    // not seen, so they are taken from the start of the file.
    EXPECT_EQ(file.IsOpen(), junk <= 1017) << junk;
    if (!file.IsOpen()) continue;
    // The start equals the junk length and is added to table offsets: with 100 bytes of junk, an
    // entry of n is read at byte n + 100.
    EXPECT_EQ(file.GetXRef()->GetStart(), int64_t(junk));
    const auto text = ReadRawObjectText(file.GetFileHandle(), 2, file.GetXRef(),
                                        file.GetXRef()->GetEntries());
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "2 0 obj\n<< /Type /Pages /Count 3 >>\nendobj\n");
  }
}

TEST(ReaderRawText, ObjectsInTheFile) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog >>";
  spec.objects[7] = "<< /A 1 >>";
  std::string pdf = BuildPdf(spec);
  const std::string path = dir.Write("raw.pdf", pdf);
  testing::internal::CaptureStdout();
  CPdfFile file;
  file.Open(path.c_str());
  testing::internal::GetCapturedStdout();
  const auto& entries = file.GetXRef()->GetEntries();
  auto text = ReadRawObjectText(file.GetFileHandle(), 7, file.GetXRef(), entries);
  EXPECT_EQ(std::string(text.begin(), text.end()), "7 0 obj\n<< /A 1 >>\nendobj\n");
  // Numbers without an object give empty text, not an exception: 0 heads the free list, 3 lies in
  // the gap between 1 and 7, 8 is one past the last, and the others are far out of range.
  for (int none : {0, 3, -1, 8, 1 << 30}) {
    EXPECT_TRUE(ReadRawObjectText(file.GetFileHandle(), none, file.GetXRef(), entries).empty())
        << none;
  }

  // "endobj" as the file's last bytes: no byte after it.
  ByteFile tail("1 0 obj\n(x)\nendobj");
  // A one-entry table maps object 0 to offset 0. The text there says "1 0 obj", so the result also
  // shows that the number in the file is not compared with the one asked for.
  std::vector<CPdfXRefEntry> one(1);
  one[0].offset = 0;
  one[0].type = ePdfXRefUncompressed;
  text = ReadRawObjectText(tail.Handle(), 0, file.GetXRef(), one);
  EXPECT_EQ(std::string(text.begin(), text.end()), "1 0 obj\n(x)\nendobj");
  // No "endobj" after the object at all.
  ByteFile endless("1 0 obj\n(x)\nendstream");
  EXPECT_TRUE(ReadRawObjectText(endless.Handle(), 0, file.GetXRef(), one).empty());
}

TEST(ReaderRawText, FindBytes) {
  const auto* buffer = reinterpret_cast<const unsigned char*>("0123abcdefab");
  // The result is the index of the match's last byte, and 0 means not found: "ab" at 4 and 5 gives
  // 5. The end is exclusive, so with end 11 the second "ab", whose last byte is at 11, is missed.
  EXPECT_EQ(FindBytes(buffer, 0, 12, "ab", 2), 5);
  EXPECT_EQ(FindBytes(buffer, 5, 12, "ab", 2), 11);
  EXPECT_EQ(FindBytes(buffer, 4, 12, "abc", 3), 6);
  EXPECT_EQ(FindBytes(buffer, 5, 12, "abc", 3), 0);
  EXPECT_EQ(FindBytes(buffer, 0, 11, "ab", 2), 5);
  EXPECT_EQ(FindBytes(buffer, 6, 11, "ab", 2), 0);
  EXPECT_EQ(FindBytes(buffer, 0, 5, "0123ab", 6), 0);
  EXPECT_EQ(FindBytes(buffer, 0, 12, "", 0), 0);
  EXPECT_EQ(FindBytes(buffer, -3, 12, "ab", 2), 0);
}

TEST(ReaderRawText, FindBytesInFileAcrossBlocks) {
  // Matches across the first blocks, which grow, and the later full ones.
  for (const size_t at : {size_t(0), size_t(4093), size_t(4096), size_t(12285), size_t(65533),
                          size_t(65536), size_t(200000)}) {
    // At 4093 the word covers bytes 4093 to 4098 and so straddles 4096; 12285 and 65533 straddle
    // 12288 and 65536 in the same way. The result is again the last byte, hence at + 5.
    ByteFile file(std::string(at, 'x') + "endobj" + std::string(10, 'y'));
    EXPECT_EQ(FindBytesInFile(file.Handle(), 0, "endobj", 6), int64_t(at + 5)) << at;
    // Starting one byte into the word leaves only "ndobj", which must not match.
    EXPECT_EQ(FindBytesInFile(file.Handle(), int64_t(at + 1), "endobj", 6), 0) << at;
  }
}

TEST(ReaderRawText, NumberAfterKey) {
  struct Case {
    const char* text;
    const char* key;
    int64_t number;
    bool reference;
  };
  // A reference needs the number, a generation and the R; without the R, "12 0 " is a plain 12. A
  // minus sign is passed over, so -4 reads as 4, and a missing key or number gives 0. The endless
  // digits stop just below INT64_MAX / 10, which is 922337203685477580, instead of overflowing.
  const Case cases[] = {
      {"<< /Type /Catalog /Pages 3 0 R >>", "/Pages", 3, true},
      {"<< /Count 12>>", "/Count", 12, false},
      {"<< /Count 12 0 R", "/Count", 12, true},
      {"<< /Count 12 0 ", "/Count", 12, false},
      {"<< /Count -4 >>", "/Count", 4, false},
      {"<< /Kids [] >>", "/Count", 0, false},
      {"<< /Count >>", "/Count", 0, false},
      {"/Count 99999999999999999999999999", "/Count", 922337203685477570, false},
  };
  for (const Case& c : cases) {
    // The flag starts as the opposite of the expected value, so a call that forgets to set it
    // fails.
    bool reference = !c.reference;
    const auto* text = reinterpret_cast<const unsigned char*>(c.text);
    EXPECT_EQ(GetNumberAfterKey(text, int64_t(std::strlen(c.text)), c.key, reference), c.number)
        << c.text;
    EXPECT_EQ(reference, c.reference) << c.text;
  }
  bool reference = true;
  // Null text of length 0 is accepted, and the flag is still cleared.
  EXPECT_EQ(GetNumberAfterKey(nullptr, 0, "/Count", reference), 0);
  EXPECT_FALSE(reference);
}

}  // namespace
}  // namespace readertest
