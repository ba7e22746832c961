// Counts the pages of every file given, first with the reader and then
// with "qpdf --show-npages", and prints per file the path, a tab and the
// result, then the files counted and the time taken by each, and the
// ratio of the two times.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/GetPdfPageCount.h"
#include "tests/support/run_program.h"

namespace {

using Clock = std::chrono::steady_clock;

// qpdf's page count as it prints it, or "ERR".
std::string QpdfPages(const std::string& path) {
  std::string out;
  const int status = RunProgram({"qpdf", "--show-npages", path}, &out, StandardError::Drop);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return (status == 0 || status == 3) && !out.empty() ? out : "ERR";
}

// The reader writes progress lines to standard output; they go to
// /dev/null while it counts so that the table stays readable.
std::vector<int> CountWithReader(const std::vector<std::string>& paths, double& seconds) {
  std::fflush(stdout);
  const int saved = dup(1);
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) dup2(devNull, 1);
  std::vector<int> results;
  const auto start = Clock::now();
  for (const std::string& path : paths) {
    results.push_back(pdfreader::mainprogram::GetPdfPageCount(path.c_str()));
  }
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, 1);
    close(saved);
  }
  if (devNull >= 0) close(devNull);
  return results;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s file.pdf...\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> paths(argv + 1, argv + argc);

  double readerSeconds = 0;
  const std::vector<int> results = CountWithReader(paths, readerSeconds);
  for (size_t i = 0; i < paths.size(); ++i) std::printf("%s\t%d\n", paths[i].c_str(), results[i]);
  std::printf("reader: %zu files counted in %.3f s\n\n", paths.size(), readerSeconds);

  const auto start = Clock::now();
  std::vector<std::string> qpdfResults;
  for (const std::string& path : paths) qpdfResults.push_back(QpdfPages(path));
  const double qpdfSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (size_t i = 0; i < paths.size(); ++i) {
    std::printf("%s\t%s\n", paths[i].c_str(), qpdfResults[i].c_str());
  }
  std::printf("qpdf: %zu files counted in %.3f s\n\n", paths.size(), qpdfSeconds);

  if (readerSeconds > 0) std::printf("time ratio qpdf/reader: %.1f\n", qpdfSeconds / readerSeconds);
  return 0;
}
