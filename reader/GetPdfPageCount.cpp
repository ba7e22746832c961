#include "reader/GetPdfPageCount.h"

#include <cstring>
#include <string>

#include "reader/PdfException.h"
#include "reader/PdfPageCounter.h"
#include "reader/StdoutWriter.h"

static_assert(!TL_READER_IS_METADATA, "the page counter belongs to the main program's build");

TL_READER_BEGIN

int GetPdfPageCount(const char* path) {
  int result = 0;
  try {
    CPdfDocumentTool tool;
    result = int(tool.CountPages(path));
  } catch (const CPdfException& e) {
    WriteToStdout((std::string(e.GetMessage()) + "\r\n").c_str());
    result = std::strcmp(e.GetMessage(), "PDF file is encrypted") == 0 ? -9 : -2;
  } catch (...) {
    WriteToStdout("Unexpected exception\r\n");
    result = -1;
  }
  return result;
}

TL_READER_END
