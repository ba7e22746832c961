// Real PDF files from elsewhere, many damaged on purpose: nothing may
// crash, hang or leak, and counts agree with the established tools where
// they agree among themselves.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "ReaderTestSupport.h"
#if !TL_READER_IS_METADATA
#include "reader/GetPdfPageCount.h"
#endif

namespace readertest {
namespace {

struct CorpusFile {
  std::string path;
  std::string qpdf, pdfinfo, mutool, treeWalk;
  bool encrypted = false;
  bool ToolsAgree() const { return qpdf == pdfinfo && qpdf == mutool && qpdf != "ERR"; }
};

std::vector<CorpusFile> ReadManifest(const std::string& dir) {
  std::vector<CorpusFile> files;
  std::ifstream in(dir + "/manifest.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    CorpusFile f;
    std::string bytes, encrypted;
    std::getline(fields, f.path, '\t');
    std::getline(fields, bytes, '\t');
    std::getline(fields, f.qpdf, '\t');
    std::getline(fields, f.pdfinfo, '\t');
    std::getline(fields, f.mutool, '\t');
    std::getline(fields, f.treeWalk, '\t');
    std::getline(fields, encrypted, '\t');
    f.encrypted = encrypted == "yes";
    f.path = dir + "/" + f.path;
    files.push_back(f);
  }
  return files;
}

#if !TL_READER_IS_METADATA

TEST(ReaderCorpus, PageCountsAgreeWithTheTools) {
  const std::string dir = CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "corpus folder not found";
  const std::vector<CorpusFile> files = ReadManifest(dir);
  ASSERT_FALSE(files.empty());
  int agreedPlain = 0;
  int countedLikeTools = 0;
  for (const CorpusFile& f : files) {
    testing::internal::CaptureStdout();
    const int result = pdfreader::mainprogram::GetPdfPageCount(f.path.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_NE(result, -1) << f.path;
    if (result == -9) {
      EXPECT_TRUE(f.encrypted) << f.path;
    }
    if (!f.ToolsAgree()) continue;
    // The reader does not repair damaged files: it may find no count (0)
    // or fail (-2), but a count it finds is theirs.
    if (result > 0) {
      EXPECT_EQ(std::to_string(result), f.qpdf) << f.path;
    }
    if (!f.encrypted) {
      ++agreedPlain;
      if (std::to_string(result) == f.qpdf) ++countedLikeTools;
    }
  }
  // Most intact files are counted; damaged ones are the rest.
  EXPECT_GE(countedLikeTools * 4, agreedPlain * 3)
      << countedLikeTools << " of " << agreedPlain << " counted";
}

#endif

TEST(ReaderCorpus, EveryObjectOfEveryFileCanBeRead) {
  const std::string dir = CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "corpus folder not found";
  int opened = 0;
  for (const CorpusFile& f : ReadManifest(dir)) {
    testing::internal::CaptureStdout();
    CPdfFile file;
    try {
      file.Open(f.path.c_str());
      ++opened;
      WalkAllObjects(file, 300);
    } catch (const CPdfException&) {
      EXPECT_FALSE(file.IsOpen()) << f.path;
    }
    testing::internal::GetCapturedStdout();
  }
  EXPECT_GT(opened, 200);
}

}  // namespace
}  // namespace readertest
