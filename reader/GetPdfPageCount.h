#pragma once
// The main program's reader entry: the page count of the PDF file at
// path, or -9 (encrypted), -2 (the file could not be read as a PDF) or -1
// (any other failure). Writes a short progress line to standard output.
// Declared in the main program's namespace whatever the including build.

namespace pdfreader {
namespace mainprogram {

int GetPdfPageCount(const char* path);
// The same answer with nothing written: a program whose standard output
// carries its reports uses this one.
int GetPdfPageCountQuietly(const char* path);

}  // namespace mainprogram
}  // namespace pdfreader
