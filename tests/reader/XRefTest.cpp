// Cross-reference chains and streams, and fetching objects.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"

namespace readertest {
namespace {

// Header and two small objects, then the given table part and startxref
// pointing at it.
std::string WithTable(const std::string& table) {
  std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  // Taken before the table is added, so startxref names the table's first byte, whatever text the
  // test passes.
  const size_t at = pdf.size();
  return pdf + table + "\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

std::string XRefStreamObject(const std::string& dict, const std::string& data) {
  // Passed to WithTable, this puts "9 0 obj" right where startxref points, which is how a
  // cross-reference stream is found in place of the word xref.
  return "9 0 obj\n" + StreamBody(dict, data) + "\nendobj\n";
}

TEST(ReaderXRef, FailureMessages) {
  // One complete section with a free entry 0, so that the cases built on it get as far as the
  // trailer.
  const std::string good = "xref\n0 1\n0000000000 65535 f \n";
  // The cases follow the path of opening: finding startxref, the kind of table, its entries, the
  // trailer with its Root, then the stream's Size, W, Index and rows. Where the rows count, the
  // string gets its length explicitly, because a literal ends at its first zero byte. Size 2 with
  // W [1 1 1] needs 6 bytes, so 4 run out in the second entry.
  const std::pair<std::string, const char*> cases[] = {
      {"%PDF-1.4\nno table here\n", "PDF file was damaged"},
      {WithTable("garbage"), "Couldn't parse an xref"},
      {WithTable("12 x"), "Couldn't parse an xref stream"},
      {WithTable("12 0 obj << /Size 1 >> endobj"), "Couldn't parse an xref stream"},
      {WithTable("xref\n0 1\nbad"), "Couldn't parse an xref table"},
      {WithTable("xref\n-1 1\n"), "Couldn't parse an xref table"},
      {WithTable("xref\n0 2\n0000000000 65535 f \ntrailer\n<<>>"), "Couldn't parse an xref table"},
      {WithTable(good + "trailer\n[1]"), "Trailer dictionary is wrong type"},
      {WithTable(good + "trailer\n<< /Size 1 >>"), "PDF file was damaged"},
      {WithTable(good + "trailer\n<< /Size 1 /Root 1 >>"), "PDF file was damaged"},
      {WithTable(XRefStreamObject("/W [1 1 1]", "\x01\x00\x00")), "Size of xref Stream is wrong type"},
      {WithTable(XRefStreamObject("/Size 1", "\x01\x00\x00")), "W item of xref Stream is wrong type"},
      {WithTable(XRefStreamObject("/Size 1 /W [1 1]", "\x01\x00\x00")),
       "W item of xref Stream is wrong length"},
      {WithTable(XRefStreamObject("/Size 1 /W [1 (x) 1]", "\x01\x00\x00")),
       "W item of xref Stream is wrong type"},
      {WithTable(XRefStreamObject("/Size 1 /W [1 1 1] /Index [(a) 1]", "\x01\x00\x00")),
       "Index item of xref Stream is wrong type"},
      {WithTable(XRefStreamObject("/Size 1 /W [1 1 1] /Index [-1 1]", "\x01\x00\x00")),
       "Index item of xref Stream is wrong type"},
      {WithTable(XRefStreamObject("/Size 2 /W [1 1 1]", std::string("\x01\x00\x00\x01", 4))),
       "Unexpected EOF while reading xref stream section"},
      {WithTable(XRefStreamObject("/Size 1 /W [1 1 1]", std::string("\x03\x00\x00", 3))),
       "Wrong type of xref entry while reading xref stream section"},
  };
  TempDir dir;
  for (const auto& [bytes, expected] : cases) {
    CPdfFile file;
    EXPECT_EQ(OpenMessage(bytes, file, dir), expected) << bytes;
    // A failed open must leave the file closed, not half set up.
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST(ReaderXRef, SmallFileOpensAndFetches) {
  TempDir dir;
  const std::string pdf = SimpleDocument(1);
  // Keeps the premise of the test: the whole file is shorter than 1023 bytes, the distance the
  // stream tests seek back from the end to land before the start.
  ASSERT_LT(pdf.size(), 1023u);
  CPdfFile file;
  ASSERT_EQ(OpenMessage(pdf, file, dir), "");
  CPdfXRef* xref = file.GetXRef();
  EXPECT_EQ(xref->GetRootNum(), 1);
  EXPECT_EQ(xref->GetRootGen(), 0);
  // A trailer without Info gives number 0, which no real object has.
  EXPECT_EQ(xref->GetInfoNum(), 0);
  // Entry 0, which heads the free list, and the document's three objects.
  ASSERT_EQ(xref->GetEntries().size(), 4u);
  CPdfObject pages;
  xref->Fetch(2, 0, pages);
  ASSERT_TRUE(pages.IsDict());
  CPdfObject count;
  pages.GetDict()->Lookup("Count", count);
  EXPECT_EQ(count.GetInt(), 1);
}

TEST(ReaderXRef, FetchMisses) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog >>";
  spec.objects[2] = "(two)";
  spec.objects[3] = "(three)";
  std::string pdf = BuildPdf(spec);
  // Object 3's entry (after "xref", "0 4" and three 20-byte lines) points
  // at object 2.
  const size_t line2 = pdf.find("xref\n0 4\n") + 9 + 2 * 20;
  pdf.replace(line2 + 20, 10, pdf.substr(line2, 10));
  CPdfFile file;
  ASSERT_EQ(OpenMessage(pdf, file, dir), "");
  CPdfXRef* xref = file.GetXRef();
  CPdfObject obj;
  xref->Fetch(2, 0, obj);
  EXPECT_STREQ(obj.GetString(), "two");
  // The entry has generation 0, so asking for generation 1 is a miss, not an error.
  xref->Fetch(2, 1, obj);
  EXPECT_TRUE(obj.IsNull());
  // The offset leads to an object that calls itself 2, not the 3 asked for, so its text must not
  // be handed out.
  xref->Fetch(3, 0, obj);
  EXPECT_TRUE(obj.IsNull());
  // Number and generation fit entry 0, but it is free.
  xref->Fetch(0, 65535, obj);
  EXPECT_TRUE(obj.IsNull());
  // A number outside the table throws, unlike the misses above: 4 is one past the last entry, -1
  // lies before the first.
  for (int outside : {4, -1}) {
    try {
      xref->Fetch(outside, 0, obj);
      ADD_FAILURE() << "no exception for " << outside;
    } catch (const CPdfException& e) {
      EXPECT_STREQ(e.GetMessage(), "Corrupted PDF file");
    }
  }
}

TEST(ReaderXRef, NewestSectionWinsAndChainsEnd) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog >>";
  spec.objects[5] = "(old)";
  spec.trailerExtra = "/Info 5 0 R";
  const std::string base = BuildPdf(spec);
  // The update replaces object 5 and adds 6. Object 1 stands only in the older section, so
  // fetching it below shows that Prev was followed.
  const std::string updated = AppendUpdate(base, {{5, "(new)"}, {6, "(added)"}});
  CPdfFile file;
  ASSERT_EQ(OpenMessage(updated, file, dir), "");
  CPdfObject obj;
  file.GetXRef()->Fetch(5, 0, obj);
  EXPECT_STREQ(obj.GetString(), "new");
  file.GetXRef()->Fetch(1, 0, obj);
  EXPECT_TRUE(obj.IsDict());
  // The newest trailer has no Info; only the trailer first read counts.
  EXPECT_EQ(file.GetXRef()->GetInfoNum(), 0);

  // An older cross-reference stream under a newer classic section.
  XRefStreamSpec streamSpec;
  streamSpec.objects = {{1, "<< /Type /Catalog >>"}, {5, "(old)"}};
  // Prev leads here from a classic table to a stream, so the kind of section has to be told anew
  // at each step of the chain.
  const std::string mixed = AppendUpdate(BuildXRefStreamPdf(streamSpec), {{5, "(new)"}});
  CPdfFile mixedFile;
  ASSERT_EQ(OpenMessage(mixed, mixedFile, dir), "");
  mixedFile.GetXRef()->Fetch(5, 0, obj);
  EXPECT_STREQ(obj.GetString(), "new");
  mixedFile.GetXRef()->Fetch(1, 0, obj);
  EXPECT_TRUE(obj.IsDict());

  // Prev pointing at the section itself, or at the newer one, ends the chain.
  const size_t lastXref = updated.rfind("startxref");
  // "startxref" and its newline take 10 characters; the digits after them, up to the next newline,
  // are the newest section's offset.
  const std::string selfOffset = updated.substr(lastXref + 10, updated.find('\n', lastXref + 10) - lastXref - 10);
  std::string looped = updated;
  const size_t prevAt = looped.rfind("/Prev ");
  // The number may change its length here, because the trailer lies behind the table and the
  // objects, and no offset points past it.
  looped.replace(prevAt, looped.find(' ', prevAt + 6) - prevAt, "/Prev " + selfOffset);
  CPdfFile loopedFile;
  // Opening succeeds, so a section met twice ends the chain quietly and does not count as damage.
  EXPECT_EQ(OpenMessage(looped, loopedFile, dir), "");
  // The older trailer's Info (same length) becomes a Prev to the newer.
  std::string twoLoop = updated;
  std::string prevToNewer = "/Prev " + selfOffset;
  // "/Info 5 0 R" has 11 characters. Padding to the same length keeps the whole update behind it
  // in place, as its offsets count from the start of the file. It leaves room for an offset of up
  // to five digits.
  prevToNewer.resize(11, ' ');
  // find takes the first match, which is in the older trailer, so the newer section's Prev and
  // this one now point at each other.
  twoLoop.replace(twoLoop.find("/Info 5 0 R"), 11, prevToNewer);
  CPdfFile twoLoopFile;
  EXPECT_EQ(OpenMessage(twoLoop, twoLoopFile, dir), "");
}

TEST(ReaderXRef, PrevGivenAsReference) {
  // The older section sits at offset 12, named by "12 0 R".
  std::string pdf = "%PDF-1.4\n%a\n";
  // The reference below has 12 written into it, so the header must be exactly 9 + 3 bytes long.
  ASSERT_EQ(pdf.size(), 12u);
  pdf += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\n";
  const size_t obj1 = pdf.size();
  pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const size_t xrefAt = pdf.size();
  char line[32];
  std::snprintf(line, sizeof line, "%010zu 00000 n \n", obj1);
  // This section lists object 1 alone. Entry 0 can therefore only come from the older section, and
  // the checks below on offset 0 and generation 65535 prove that the reference's object number was
  // used as an offset.
  pdf += "xref\n1 1\n" + std::string(line) + "trailer\n<< /Size 2 /Root 1 0 R /Prev 12 0 R >>\n";
  pdf += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  TempDir dir;
  CPdfFile file;
  ASSERT_EQ(OpenMessage(pdf, file, dir), "");
  const CPdfXRefEntry entry0 = file.GetXRef()->GetEntries()[0];
  EXPECT_EQ(entry0.offset, 0);
  EXPECT_EQ(entry0.gen, 65535);
  EXPECT_EQ(entry0.type, ePdfXRefFree);
}

TEST(ReaderXRef, CrossReferenceStreams) {
  TempDir dir;
  XRefStreamSpec spec;
  spec.objects = {{1, "<< /Type /Catalog >>"}, {2, "(two)"}};
  spec.w[0] = 1;
  spec.w[1] = 2;
  spec.w[2] = 1;
  {
    CPdfFile file;
    ASSERT_EQ(OpenMessage(BuildXRefStreamPdf(spec), file, dir), "");
    const auto& entries = file.GetXRef()->GetEntries();
    // Entries 0 to 2 and one for the cross-reference stream itself, which takes the number after
    // the highest object, 3.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].type, ePdfXRefFree);
    EXPECT_EQ(entries[2].type, ePdfXRefUncompressed);
    CPdfObject obj;
    file.GetXRef()->Fetch(2, 0, obj);
    EXPECT_STREQ(obj.GetString(), "two");
  }
  {
    // An odd last Index element is ignored: only 0 to 2 are read.
    spec.dictExtra = "/Index [0 3 10]";
    CPdfFile file;
    ASSERT_EQ(OpenMessage(BuildXRefStreamPdf(spec), file, dir), "");
    const auto& entries = file.GetXRef()->GetEntries();
    // Index holds pairs of first number and count: 0 and 3 cover entries 0 to 2, and 10 has no
    // partner. The entries end there although Size says 4.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(file.GetXRef()->GetSize(), 4);
    EXPECT_EQ(entries[2].type, ePdfXRefUncompressed);
    CPdfObject obj;
    // Number 3 is below Size but has no entry, so the fetch gives null; only numbers outside Size
    // throw.
    file.GetXRef()->Fetch(3, 0, obj);
    EXPECT_TRUE(obj.IsNull());
  }
  {
    // No type field: every entry is in the file.
    spec.dictExtra = "";
    // With width 0 the type counts as 1, so even entry 0, free in the first block, is taken as
    // lying in the file.
    spec.w[0] = 0;
    CPdfFile file;
    ASSERT_EQ(OpenMessage(BuildXRefStreamPdf(spec), file, dir), "");
    EXPECT_EQ(file.GetXRef()->GetEntries()[0].type, ePdfXRefUncompressed);
  }
  {
    // Entries under the PNG Up predictor, with wide offset fields.
    spec.w[0] = 1;
    // Rows are now 1 + 8 + 2 = 11 bytes, and the predictor puts a filter byte before each. spec
    // carries over from block to block, so the type width had to go back to 1 first.
    spec.w[1] = 8;
    spec.w[2] = 2;
    spec.png = true;
    CPdfFile file;
    ASSERT_EQ(OpenMessage(BuildXRefStreamPdf(spec), file, dir), "");
    CPdfObject obj;
    file.GetXRef()->Fetch(2, 0, obj);
    EXPECT_STREQ(obj.GetString(), "two");
  }
}

TEST(ReaderXRef, EncryptReferenceDependsOnTheBuild) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog >>";
  spec.objects[2] = "<< /Filter /Standard >>";
  spec.trailerExtra = "/Encrypt 2 0 R";
  CPdfFile file;
  // An Encrypt entry given as a reference stops the open, except in the metadata build.
  EXPECT_EQ(OpenMessage(BuildPdf(spec), file, dir),
            kMetadataBuild ? "" : "PDF file is encrypted");
  spec.trailerExtra = "/Encrypt << /Filter /Standard >>";
  CPdfFile direct;
  // A direct dictionary opens in both builds, so only the reference form counts as encryption
  // here.
  EXPECT_EQ(OpenMessage(BuildPdf(spec), direct, dir), "");
}

TEST(ReaderXRef, HybridFileReadsItsXRefStm) {
  // Classic section for 1 and 2; objects 4 and 5 only in the object stream
  // 3 that the XRefStm stream lists.
  std::string pdf = "%PDF-1.5\n";
  const size_t obj1 = pdf.size();
  pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  const size_t obj2 = pdf.size();
  pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 4 0 R >>\nendobj\n";
  const size_t obj3 = pdf.size();
  pdf += "3 0 obj\n" + ObjectStreamBody({{4, "6"}, {5, "(five)"}}) + "\nendobj\n";
  const size_t obj6 = pdf.size();
  std::string rows;
  // Packs one entry for W [1 4 1]: the type, four bytes with the highest first, one last byte. A
  // second field of 3 becomes 00 00 00 03.
  auto row = [&rows](int type, size_t second, int third) {
    rows += char(type);
    for (int i = 3; i >= 0; --i) rows += char((second >> (8 * i)) & 0xFF);
    rows += char(third);
  };
  // Type 2 means inside an object stream: here number 3, at index 0 and 1. Index [4 2] gives the
  // rows to objects 4 and 5 in this order.
  row(2, 3, 0);
  row(2, 3, 1);
  pdf += "6 0 obj\n" + StreamBody("/Type /XRef /Size 7 /W [1 4 1] /Index [4 2]", rows) + "\nendobj\n";
  const size_t xrefAt = pdf.size();
  char entries[128];
  std::snprintf(entries, sizeof entries,
                "xref\n0 4\n0000000000 65535 f \n%010zu 00000 n \n%010zu 00000 n \n%010zu 00000 n \n",
                obj1, obj2, obj3);
  pdf += entries;
  // Object 6 needs a subsection of its own, since 0 4 ends at object 3. Numbers 4 and 5 stay out
  // of the table, so they can be found only through XRefStm.
  pdf += "6 1\n" + std::string(10 - std::to_string(obj6).size(), '0') + std::to_string(obj6) +
         " 00000 n \n";
  pdf += "trailer\n<< /Size 7 /Root 1 0 R /XRefStm " + std::to_string(obj6) + " >>\n";
  pdf += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";

  TempDir dir;
  CPdfFile file;
  ASSERT_EQ(OpenMessage(pdf, file, dir), "");
  CPdfObject obj;
  // This takes the whole route: XRefStm gives the entry, the entry names stream 3, and index 1 in
  // it is the text.
  file.GetXRef()->Fetch(5, 0, obj);
  EXPECT_STREQ(obj.GetString(), "five");
  file.GetXRef()->Fetch(4, 0, obj);
  EXPECT_EQ(obj.GetInt(), 6);
}

TEST(ReaderXRef, SelfReferringLengthsAndNestedObjectStreamsGiveNull) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog >>";
  // Reading a stream needs its Length first. Object 5 needs itself for that, and 6 and 7 need each
  // other, so without a stop the fetches would never return.
  spec.objects[5] = "<< /Length 5 0 R >>\nstream\nABC\nendstream";
  spec.objects[6] = "<< /Length 7 0 R >>\nstream\nABC\nendstream";
  spec.objects[7] = "<< /Length 6 0 R >>\nstream\nABC\nendstream";
  // A long chain of Lengths, each the next stream.
  for (int i = 10; i < 400; ++i) {
    spec.objects[i] = "<< /Length " + std::to_string(i + 1) + " 0 R >>\nstream\nA\nendstream";
  }
  // The chain from 10 does end in a valid number, but only after 390 Lengths, each resolved inside
  // the one before. It is expected to fail like the loops, so depth is bounded too and not just
  // repetition.
  spec.objects[400] = "1";
  CPdfFile file;
  ASSERT_EQ(OpenMessage(BuildPdf(spec), file, dir), "");
  for (int num : {5, 6, 7, 10}) {
    CPdfObject obj;
    file.GetXRef()->Fetch(num, 0, obj);
    // The objects exist, so the result is an error object, unlike the null of a miss.
    EXPECT_TRUE(obj.IsError()) << num << ": " << Describe(obj);
  }

  // Object streams 3 and 4 each listed inside the other.
  XRefStreamSpec nested;
  nested.objects = {{1, "<< /Type /Catalog >>"}};
  // Object 10 lies in stream 3, which lies in stream 4, which lies in stream 3 again. Neither
  // stream has a place in the file, so the fetch has to give up, here with null.
  nested.compressed = {{3, {4, 0}}, {4, {3, 0}}, {10, {3, 1}}};
  CPdfFile nestedFile;
  ASSERT_EQ(OpenMessage(BuildXRefStreamPdf(nested), nestedFile, dir), "");
  CPdfObject obj;
  nestedFile.GetXRef()->Fetch(10, 0, obj);
  EXPECT_TRUE(obj.IsNull());
}

}  // namespace
}  // namespace readertest
