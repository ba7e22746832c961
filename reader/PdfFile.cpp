/*
 * Opens a file in steps that build on each other: the handle, a base stream over it, the header
 * search that may move the stream's start, then the cross-reference table read from that stream.
 * Close releases them in reverse order, and the destructor and a failed Open both go through it.
 */
#include "reader/PdfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "reader/PdfException.h"
#include "reader/PdfFileStream.h"
#include "reader/StdoutWriter.h"

TL_READER_BEGIN

FILE* OpenRegularFile(const char* path) {
  // Non-blocking, so that opening a FIFO cannot wait for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    // close may overwrite errno, which Open reads for its message, so the value is saved around
    // the call.
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    close(fd);
    errno = error;
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

std::string OpenFailureMessage(const char* path, int error) {
  std::string message =
      "Can't open file: '" + std::string(path) + "', err no: " + std::to_string(error);
  if (message.size() > 255) message.resize(255);
  return message;
}

CPdfFile::CPdfFile() = default;

CPdfFile::~CPdfFile() { Close(); }

void CPdfFile::Open(const char* path) {
  Close();
  if (!path) path = "";
  m_file = OpenRegularFile(path);
  if (!m_file) {
    if (TL_READER_IS_METADATA) throw CPdfException("Can't open file");
    throw CPdfException(OpenFailureMessage(path, errno).c_str());
  }
  if (TL_READER_IS_METADATA) WriteToStdout(("Input file: " + std::string(path)).c_str());

  CPdfObject noDict;
  noDict.InitNull();
  m_baseStream = CPdfFileStream::Create(m_file, 0, false, 0, noDict);
  try {
    CheckHeader();
    CreateXRef();
  } catch (...) {
    Close();
    throw;
  }
  m_open = true;
}

// Junk before the header is allowed: with 10 bytes of it the start moves to 10. When no header is
// found nothing is thrown and the start stays at 0.
void CPdfFile::CheckHeader() {
  const int kWindow = 1023;
  unsigned char head[kWindow];
  for (int i = 0; i < kWindow; ++i) {
    const int c = m_baseStream->GetChar();
    // Past the end of the file the window is filled with 0xFF, which cannot match the header, so a
    // short file needs no separate check.
    head[i] = static_cast<unsigned char>(c < 0 ? 0xFF : c);
  }
  // A header that begins in the last five bytes of the window is not seen.
  for (int i = 0; i < kWindow - 5; ++i) {
    if (std::memcmp(head + i, "%PDF-", 5) == 0) {
      // Every offset of the file counts from the header.
      m_baseStream->MoveStart(i);
      return;
    }
  }
}

void CPdfFile::CreateXRef() {
  m_xref = std::make_unique<CPdfXRef>();
  m_xref->Init(m_baseStream);
}

void CPdfFile::Close() {
  // The table goes before the stream it was set up with, and the stream before the handle it
  // reads. The cleared pointers let a second call do nothing.
  m_xref.reset();
  if (m_baseStream) {
    m_baseStream->DecRef();
    m_baseStream = nullptr;
  }
  if (m_file) {
    fclose(m_file);
    m_file = nullptr;
  }
  m_open = false;
}

TL_READER_END
