#pragma once
// The program asks about one page at a time, loading the library anew each
// time; the library stays resident and keeps the last document it opened, so
// a long file is parsed once. The document is opened again when the file's
// identity, size or modification time changed.
#include <string>

namespace huewell {

class PrintedDocument;

// The open document for a path, ready to draw, or null when it cannot be
// opened as a PDF.
PrintedDocument* CachedDocument(const std::string& path);

// Lets the open document go, so that the next file is judged without the
// memory of the last one.
void ForgetCachedDocument();

}  // namespace huewell
