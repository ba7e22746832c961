// The main program's page counter, against qpdf on files qpdf wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "ReaderTestSupport.h"
#include "reader/GetPdfPageCount.h"

namespace readertest {
namespace {

using pdfreader::mainprogram::GetPdfPageCount;

// The result and what was written to standard output.
std::pair<int, std::string> CountWithOutput(const std::string& path) {
  // gtest allows one stdout capture at a time, so the result is kept in a variable until the text
  // is collected and the capture has ended.
  testing::internal::CaptureStdout();
  const int result = GetPdfPageCount(path.c_str());
  return {result, testing::internal::GetCapturedStdout()};
}

TEST(ReaderPageCount, CountsAndReports) {
  TempDir dir;
  const auto [result, output] = CountWithOutput(dir.Write("seven.pdf", SimpleDocument(7)));
  EXPECT_EQ(result, 7);
  // The count has no line end, unlike the error messages.
  EXPECT_EQ(output, "Page Count: 7");
}

TEST(ReaderPageCount, MatchesQpdfOnFilesQpdfWrote) {
  TempDir dir;
  const std::string source = dir.Write("source.pdf", SimpleDocument(12));
  struct Variant {
    const char* name;
    std::vector<std::string> options;
  };
  const Variant variants[] = {
      {"objstreams", {"--object-streams=generate"}},
      {"linearized", {"--linearize"}},
      {"linearized-objstreams", {"--linearize", "--object-streams=generate"}},
      {"qdf", {"--qdf", "--object-streams=disable"}},
      {"uncompressed", {"--stream-data=uncompress", "--object-streams=generate"}},
  };
  for (const Variant& v : variants) {
    const std::string out = dir.Path() + "/" + v.name + ".pdf";
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), v.options.begin(), v.options.end());
    argv.push_back(source);
    argv.push_back(out);
    ASSERT_EQ(RunProgram(argv, nullptr, StandardError::Drop), 0) << v.name;
    const int expected = QpdfPageCount(out);
    // QpdfPageCount gives -1 when qpdf fails; the check for 12 keeps such a failure from being
    // taken as the expected count.
    ASSERT_EQ(expected, 12) << v.name;
    EXPECT_EQ(CountWithOutput(out).first, expected) << v.name;
  }
}

TEST(ReaderPageCount, IncrementalUpdateNewestCountWins) {
  TempDir dir;
  // Three pages take objects 3 to 5, so the new page becomes object 6. The old pages object with
  // its count of 3 stays in the file, and the newer table has to win over it.
  std::string pdf = SimpleDocument(3);
  // The update adds a fourth page and a new pages object.
  pdf = AppendUpdate(pdf, {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"},
                           {6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}});
  const std::string path = dir.Write("updated.pdf", pdf);
  EXPECT_EQ(QpdfPageCount(path), 4);
  EXPECT_EQ(CountWithOutput(path).first, 4);
}

TEST(ReaderPageCount, EncryptedFileGivesMinusNine) {
  TempDir dir;
  const std::string source = dir.Write("source.pdf", SimpleDocument(2));
  const std::string out = dir.Path() + "/locked.pdf";
  ASSERT_EQ(RunProgram({"qpdf", "--encrypt", "user", "owner", "256", "--", source, out}, nullptr, StandardError::Drop), 0);
  const auto [result, output] = CountWithOutput(out);
  EXPECT_EQ(result, -9);
  EXPECT_EQ(output, "PDF file is encrypted\r\n");
}

TEST(ReaderPageCount, FailuresGiveCodesAndMessages) {
  TempDir dir;
  PdfSpec noPages;
  noPages.objects[1] = "<< /Type /Catalog >>";
  // It has no cross-reference table, trailer or startxref.
  const std::string damaged = dir.Write("damaged.pdf", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n");
  const std::string noPagesPath = dir.Write("nopages.pdf", BuildPdf(noPages));
  const std::string missing = dir.Path() + "/Encrypted/missing.pdf";

  // A catalog without /Pages is a count of 0, not a failure.
  EXPECT_EQ(CountWithOutput(noPagesPath), std::make_pair(0, std::string("Page Count: 0")));
  EXPECT_EQ(CountWithOutput(damaged), std::make_pair(-2, std::string("PDF file was damaged\r\n")));
  // A path that holds "Encrypted" is no encrypted file.
  EXPECT_EQ(CountWithOutput(missing),
            std::make_pair(-2, "Can't open file: '" + missing + "', err no: 2\r\n"));
  // On Linux 21 is EISDIR and the 2 above is ENOENT.
  EXPECT_EQ(CountWithOutput(dir.Path()),
            std::make_pair(-2, "Can't open file: '" + dir.Path() + "', err no: 21\r\n"));
  EXPECT_EQ(CountWithOutput("/dev/null").first, -2);
}

TEST(ReaderPageCount, OpenFailureMessageIsCut) {
  // The path alone is 417 characters, so the message runs past its limit: 255 characters are left,
  // plus the two of the line end.
  const std::string longPath = "/nonexistent/" + std::string(400, 'x') + ".pdf";
  const auto [result, output] = CountWithOutput(longPath);
  EXPECT_EQ(result, -2);
  EXPECT_EQ(output.size(), 255u + 2u);
}

TEST(ReaderPageCount, CountGivenAsReferenceOrOutOfRange) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  spec.objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 4 0 R >>";
  spec.objects[3] = "<< /Type /Page /Parent 2 0 R >>";
  spec.objects[4] = "1";
  EXPECT_EQ(CountWithOutput(dir.Write("ref.pdf", BuildPdf(spec))).first, 1);

  // Object 99 does not exist; the count becomes 0 and no error code is given.
  spec.objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 99 0 R >>";
  EXPECT_EQ(CountWithOutput(dir.Write("badref.pdf", BuildPdf(spec))).first, 0);

  // This is 2 to the power of 36, too large for an int.
  spec.objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 68719476736 >>";
  EXPECT_EQ(CountWithOutput(dir.Write("huge.pdf", BuildPdf(spec))).first, 0);
}

TEST(ReaderPageCount, CountThatIsNoPlainIntegerIsNoCount) {
  TempDir dir;
  PdfSpec spec;
  spec.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  spec.objects[3] = "<< /Type /Page /Parent 2 0 R >>";
  spec.objects[4] = "2000000000";
  // The pages object after its type, and the count it gives.
  const struct {
    const char* rest;
    int result;
  } cases[] = {
      {"/Count 2000000000 /Kids [3 0 R]", 2000000000},
      {"/Count 4 0 R /Kids [3 0 R]", 2000000000},  // a reference to a plain integer
      {"/Count\n3/Kids [3 0 R]", 3},
      {"/Count (2000000000) /Kids [3 0 R]", 0},
      {"/Count -2000000000 /Kids [3 0 R]", 0},
      {"/Count 1000000000.0 /Kids [3 0 R]", 0},
      {"/Count +3 /Kids [3 0 R]", 0},
      {"/Count /N 2000000000 /Kids [3 0 R]", 0},
      {"/Count [3] /Kids [3 0 R]", 0},
  };
  for (const auto& c : cases) {
    spec.objects[2] = std::string("<< /Type /Pages ") + c.rest + " >>";
    EXPECT_EQ(CountWithOutput(dir.Write("count.pdf", BuildPdf(spec))).first, c.result) << c.rest;
  }
}

TEST(ReaderPageCount, JunkBeforeTheHeader) {
  TempDir dir;
  PdfSpec spec;
  // BuildPdf counts offsets from the header, so the reader has to add these 100 bytes to each one.
  spec.prefix = std::string(100, 'j');
  spec.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  // A count of 9 with no kids shows that the result comes from the entry, not from walking the
  // tree.
  spec.objects[2] = "<< /Type /Pages /Kids [] /Count 9 >>";
  const std::string path = dir.Write("junk.pdf", BuildPdf(spec));
  EXPECT_EQ(CountWithOutput(path).first, 9);
}

TEST(ReaderPageCount, ClosedStdoutPipeDoesNotEndTheProcess) {
  TempDir dir;
  const std::string path = dir.Write("one.pdf", SimpleDocument(1));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // With the default action a write to a closed pipe kills the process, so an inherited ignore
    // setting can't hide the problem.
    signal(SIGPIPE, SIG_DFL);
    int fds[2];
    if (pipe(fds) != 0) _exit(10);
    // The pipe was made after the fork, so the child holds the only read end; with it closed, a
    // write to the pipe fails.
    close(fds[0]);
    dup2(fds[1], 1);
    // _exit skips the exit handlers and buffers copied from the test program. 11 stands for a
    // wrong count, 10 for a failed pipe.
    _exit(GetPdfPageCount(path.c_str()) == 1 ? 0 : 11);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // This is false if a signal ended the child.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace readertest
