// Small valid files damaged in fixed-seed ways: bytes changed, cut off,
// duplicated or removed. The reader must give a result code, never crash,
// hang or leak (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#if !TL_READER_IS_METADATA
#include "reader/GetPdfPageCount.h"
#endif

namespace readertest {
namespace {

// xorshift64: the same sequence on every system.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed ? seed : 1) {}
  uint64_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return m_state;
  }
  size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }

 private:
  uint64_t m_state;
};

std::string Mutate(const std::string& original, Random& random) {
  std::string bytes = original;
  const size_t size = bytes.size();
  switch (random.Below(6)) {
    case 0:  // a few bytes changed
      for (size_t n = 1 + random.Below(4); n > 0; --n) bytes[random.Below(size)] = char(random.Next());
      break;
    case 1:  // cut off
      bytes.resize(random.Below(size));
      break;
    case 2: {  // a range duplicated elsewhere
      const size_t from = random.Below(size);
      const std::string range = bytes.substr(from, 1 + random.Below(200));
      bytes.insert(random.Below(size), range);
      break;
    }
    case 3:  // a range removed
      bytes.erase(random.Below(size), 1 + random.Below(100));
      break;
    case 4: {  // a digit replaced by a large or negative number
      static const char* const numbers[] = {"2147483647", "-1", "99999999999", "0", "4294967296"};
      for (size_t tries = 0; tries < 64; ++tries) {
        const size_t at = random.Below(size);
        if (bytes[at] >= '0' && bytes[at] <= '9') {
          bytes.replace(at, 1, numbers[random.Below(5)]);
          break;
        }
      }
      break;
    }
    default:  // a byte changed inside the cross-reference data or trailer
      bytes[size - 1 - random.Below(std::min<size_t>(size, 400))] = char(random.Next());
      break;
  }
  return bytes;
}

std::vector<std::string> Fixtures(const TempDir& dir) {
  std::vector<std::string> fixtures;
  fixtures.push_back(SimpleDocument(4));
  fixtures.push_back(AppendUpdate(SimpleDocument(2),
                                  {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 0 R >>"}}));
  const std::string source = dir.Write("source.pdf", SimpleDocument(6));
  const std::vector<std::vector<std::string>> qpdfOptions = {
      {"--object-streams=generate"},
      {"--object-streams=generate", "--compress-streams=n"},
      {"--linearize"},
  };
  for (const auto& options : qpdfOptions) {
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(source);
    argv.push_back(dir.Path() + "/fixture.pdf");
    EXPECT_EQ(RunProgram(argv, nullptr, StandardError::Drop), 0);
    fixtures.push_back(TempDir::ReadFile(dir / "fixture.pdf"));
  }
  return fixtures;
}

TEST(ReaderMutation, DamagedFilesGiveResultCodes) {
  TempDir dir;
  const std::vector<std::string> fixtures = Fixtures(dir);
  Random random(20240611);
  int opened = 0;
  testing::internal::CaptureStdout();
  for (const std::string& fixture : fixtures) {
    for (int round = 0; round < 250; ++round) {
      const std::string path = dir.Write("mutated.pdf", Mutate(fixture, random));
#if TL_READER_IS_METADATA
      CPdfFile file;
      try {
        file.Open(path.c_str());
        ++opened;
        WalkAllObjects(file, 200);
      } catch (const CPdfException&) {
      }
#else
      const int result = pdfreader::mainprogram::GetPdfPageCount(path.c_str());
      EXPECT_TRUE(result >= 0 || result == -2) << "round " << round << ": " << result;
      if (result >= 0) ++opened;
#endif
    }
  }
  testing::internal::GetCapturedStdout();
  // Most small damages leave the file readable.
  EXPECT_GT(opened, 100);
}

}  // namespace
}  // namespace readertest
