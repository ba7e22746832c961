// Counts the pages of every file given, first with the reader and then
// with "qpdf --show-npages", and prints per file the path, a tab and the
// result, then the files counted and the time taken by each, and the
// ratio of the two times.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/GetPdfPageCount.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// qpdf's page count as it prints it, or "ERR".
std::string QpdfPages(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return "ERR";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char* argv[] = {const_cast<char*>("qpdf"), const_cast<char*>("--show-npages"),
                  const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "qpdf", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(got));
  close(fds[0]);
  if (spawned != 0) return "ERR";
  int status = 0;
  waitpid(pid, &status, 0);
  const bool ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return ok && !out.empty() ? out : "ERR";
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
