#pragma once
// Page count of one file: the /Count of the object the catalog names after
// /Pages, read from the raw text of the two objects.
#include <cstdio>
#include <vector>

#include "reader/PdfFile.h"

TL_READER_BEGIN

class CPdfPageCounter {
 public:
  CPdfPageCounter();
  virtual ~CPdfPageCounter();

  // The count; reader failures pass as CPdfException with both handles
  // closed.
  long Count(const char* path);

 private:
  CPdfPageCounter(const CPdfPageCounter&) = delete;
  CPdfPageCounter& operator=(const CPdfPageCounter&) = delete;

  long CountFromRoot();
  long ResolveCount(int64_t objectNumber);
  void CloseSecondHandle();

  FILE* m_secondFile = nullptr;
  const std::vector<CPdfXRefEntry>* m_entries = nullptr;
  CPdfFile m_file;
  CPdfXRef* m_xref = nullptr;
  int32_t m_rootNum = 0;
};

// The entry object of one count.
class CPdfDocumentTool {
 public:
  CPdfDocumentTool();
  virtual ~CPdfDocumentTool();

  // The count, also written as "Page Count: n" to standard output.
  long CountPages(const char* path);
  long CountPagesInFile(const char* path);
};

TL_READER_END
