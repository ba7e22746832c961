#include "reader/StdoutWriter.h"

#include <csignal>
#include <cstdio>

TL_READER_BEGIN

namespace {

void IgnoreBrokenPipe() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
}

}  // namespace

void WriteToStdout(const char* text) {
  IgnoreBrokenPipe();
  std::fputs(text, stdout);
  std::fflush(stdout);
}

TL_READER_END
