/*
 * Runs one page count and turns its outcome into an int: the count itself, or a negative code for
 * an exception. Both entries share one helper, whose flag picks the counting method and whether
 * failures are printed.
 */
#include "reader/GetPdfPageCount.h"

#include <cstring>
#include <string>

#include "reader/PdfException.h"
#include "reader/PdfPageCounter.h"
#include "reader/StdoutWriter.h"

static_assert(!TL_READER_IS_METADATA, "the page counter belongs to the main program's build");

TL_READER_BEGIN

namespace {

// The count or its result code, with the entry's lines written or not.
int CountOrCode(const char* path, bool write) {
  try {
    CPdfDocumentTool tool;
    return int(write ? tool.CountPages(path) : tool.CountPagesInFile(path));
  } catch (const CPdfException& e) {
    if (write) WriteToStdout((std::string(e.GetMessage()) + "\r\n").c_str());
    // The exception carries only text, so the encrypted case is told apart by its exact message;
    // rewording that where it is thrown would turn -9 into -2.
    return std::strcmp(e.GetMessage(), "PDF file is encrypted") == 0 ? -9 : -2;
  } catch (...) {
    if (write) WriteToStdout("Unexpected exception\r\n");
    return -1;
  }
}

}  // namespace

int GetPdfPageCount(const char* path) { return CountOrCode(path, true); }

int GetPdfPageCountQuietly(const char* path) { return CountOrCode(path, false); }

TL_READER_END
