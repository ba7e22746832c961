// Files built to exhaust memory, time or the stack: the reader stays
// within its bounds and answers.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "reader/ReaderLimits.h"

namespace readertest {
namespace {

TEST(ReaderHostile, HugeTableSizesAllocateNothing) {
  TempDir dir;
  XRefStreamSpec spec;
  spec.objects = {{1, "<< /Type /Catalog >>"}};
  // The first pair covers the three rows the builder writes, for objects 0 and 1 and the table's
  // own object 2. The second starts near the top of int and claims a count that would carry the
  // numbers past it, with no row left to read.
  spec.dictExtra = "/Index [0 3 2147483000 2147483647]";
  std::string pdf = BuildXRefStreamPdf(spec);
  // The longer number moves only bytes behind the start of the last object, so the recorded
  // offsets and startxref still hold.
  pdf.replace(pdf.find("/Size 3"), 7, "/Size 99999999999");
  CPdfFile file;
  ASSERT_EQ(OpenMessage(pdf, file, dir), "");
  EXPECT_EQ(file.GetXRef()->GetSize(), pdfreader::TL_READER_NAMESPACE::kMaxXRefEntries);
  // Only rows that were read get an entry, whatever size is reported.
  EXPECT_EQ(file.GetXRef()->GetEntries().size(), 3u);
  CPdfObject obj;
  file.GetXRef()->Fetch(5000000, 0, obj);
  EXPECT_TRUE(obj.IsNull());

  // Entries of zero bytes: two billion of them use no data and list nothing.
  XRefStreamSpec empty;
  empty.objects = {{1, "<< /Type /Catalog >>"}};
  empty.w[0] = empty.w[1] = empty.w[2] = 0;
  empty.dictExtra = "/Index [0 2147483647]";
  CPdfFile emptyFile;
  EXPECT_EQ(OpenMessage(BuildXRefStreamPdf(empty), emptyFile, dir), "");
  ASSERT_NE(emptyFile.GetXRef(), nullptr);
  EXPECT_EQ(emptyFile.GetXRef()->GetEntries().size(), 0u);
  EXPECT_EQ(emptyFile.GetXRef()->GetSize(), pdfreader::TL_READER_NAMESPACE::kMaxXRefEntries);

  // A subsection that claims two billion entries ends at the first bad one.
  std::string claim = SimpleDocument(1);
  // Five characters lead past "xref" and its line end to the subsection header, here "0 4". After
  // the four real rows the reader meets "trailer".
  const size_t header = claim.find("xref\n0 ") + 5;
  claim.replace(header, claim.find('\n', header) - header, "0 2147483647");
  CPdfFile claimFile;
  EXPECT_EQ(OpenMessage(claim, claimFile, dir), "Couldn't parse an xref table");
}

TEST(ReaderHostile, WideOffsetFieldsSaturate) {
  // An 8-byte offset of 2^32 + the real offset must not wrap to the real one.
  std::string pdf = "%PDF-1.5\n";
  const size_t obj1 = pdf.size();
  pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  std::string rows;
  auto row = [&rows](int type, uint64_t offset) {
    rows += char(type);
    for (int i = 7; i >= 0; --i) rows += char((offset >> (8 * i)) & 0xFF);
    rows += '\0';
  };
  row(0, 0);
  // The object stands at 9, so the field holds 4294967305; cut to 32 bits that would be 9 again
  // and Fetch would find the catalog.
  row(1, (uint64_t(1) << 32) + obj1);
  const size_t xrefAt = pdf.size();
  row(1, xrefAt);
  pdf += "2 0 obj\n" + StreamBody("/Type /XRef /Size 3 /Root 1 0 R /W [1 8 1]", rows) + "\nendobj\n";
  pdf += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  TempDir dir;
  CPdfFile file;
  ASSERT_EQ(OpenMessage(pdf, file, dir), "");
  // Clamped to the largest int, far behind the file's end, so the fetch below gives null.
  EXPECT_EQ(file.GetXRef()->GetEntries()[1].offset, 2147483647);
  CPdfObject obj;
  file.GetXRef()->Fetch(1, 0, obj);
  EXPECT_TRUE(obj.IsNull());
}

TEST(ReaderHostile, DeepObjectsAndLongStreamsInAFile) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog >>";
  spec.objects[2] = std::string(50000, '[') + std::string(50000, ']');
  std::string dicts;
  for (int i = 0; i < 100000; ++i) dicts += "<< /K ";
  for (int i = 0; i < 100000; ++i) dicts += ">> ";
  spec.objects[3] = dicts;
  spec.objects[4] = StreamBody("/Filter /FlateDecode", Deflate("data"));
  spec.objects[4].replace(spec.objects[4].find("/Length "), 9, "/Length 2147483647");
  CPdfFile file;
  ASSERT_EQ(OpenMessage(BuildPdf(spec), file, dir), "");
  CPdfObject obj;
  file.GetXRef()->Fetch(2, 0, obj);
  EXPECT_TRUE(obj.IsArray());
  file.GetXRef()->Fetch(3, 0, obj);
  EXPECT_TRUE(obj.IsDict());
  // The claimed length reaches far past the file, so no endstream stands where the data should end
  // and the fetch has to throw.
  try {
    file.GetXRef()->Fetch(4, 0, obj);
    ADD_FAILURE() << "no exception";
  } catch (const CPdfException& e) {
    EXPECT_STREQ(e.GetMessage(), "Missing 'endstream'");
  }
}

}  // namespace
}  // namespace readertest
