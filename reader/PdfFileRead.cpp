/*
 * Reads through the descriptor with pread, which leaves the handle's position alone, and falls
 * back to seeking for a handle that has none.
 */
#include "reader/PdfFileRead.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

TL_READER_BEGIN

int64_t ReadFileAt(FILE* file, int64_t offset, unsigned char* out, int64_t count) {
  if (!file || offset < 0 || count <= 0) return 0;
  const int fd = fileno(file);
  if (fd < 0) {
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    return static_cast<int64_t>(fread(out, 1, static_cast<size_t>(count), file));
  }
  int64_t done = 0;
  // pread may return fewer bytes than asked, so the loop goes on from where it stopped. An error
  // after some bytes still returns those bytes.
  while (done < count) {
    const ssize_t got = pread(fd, out + done, static_cast<size_t>(count - done),
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

int64_t FileSizeOf(FILE* file) {
  if (!file) return -1;
  const int fd = fileno(file);
  struct stat status;
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return status.st_size;
  // This fallback leaves the handle positioned at the end.
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
}

TL_READER_END
