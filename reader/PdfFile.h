#pragma once
// One PDF file open for reading: the handle, the base stream whose start
// is the "%PDF-" header, and the cross-reference table.
#include <cstdio>
#include <memory>
#include <string>

#include "reader/PdfXRef.h"

TL_READER_BEGIN

class CPdfStream;

class CPdfFile {
 public:
  CPdfFile();
  virtual ~CPdfFile();

  // Opens path and reads its table; throws CPdfException (with the file
  // closed again) on any failure.
  void Open(const char* path);
  // Does nothing on a closed file.
  void Close();
  bool IsOpen() const { return m_open; }
  FILE* GetFileHandle() const { return m_file; }
  CPdfXRef* GetXRef() const { return m_xref.get(); }

 private:
  CPdfFile(const CPdfFile&) = delete;
  CPdfFile& operator=(const CPdfFile&) = delete;

  void CheckHeader();
  void CreateXRef();

  bool m_open = false;
  FILE* m_file = nullptr;
  CPdfStream* m_baseStream = nullptr;
  std::unique_ptr<CPdfXRef> m_xref;
};

// Opens path for reading in byte mode when it is a regular file (a folder
// or a device is refused with EISDIR or ENODEV in errno); nullptr on
// failure.
FILE* OpenRegularFile(const char* path);

// The main program's message for a path that cannot be opened.
std::string OpenFailureMessage(const char* path, int error);

TL_READER_END
