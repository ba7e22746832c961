#include "reader/PdfPageCounter.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "reader/PdfCharClass.h"
#include "reader/PdfException.h"
#include "reader/RawObjectText.h"
#include "reader/StdoutWriter.h"

TL_READER_BEGIN

namespace {

constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// Whether the value after the key is a plain non-negative integer (or the
// start of a reference): digits right after the blanks, ending a token. A
// sign, a fraction, a string or a name is no count, however many digits
// follow later in the text.
bool PlainIntegerAfterKey(const std::vector<unsigned char>& text, const char* key) {
  const int64_t length = int64_t(text.size());
  const int64_t last = FindBytes(text.data(), 0, length, key, int64_t(std::strlen(key)));
  if (last == 0) return false;
  int64_t i = last + 1;
  while (i < length && IsPdfWhite(text[size_t(i)])) ++i;
  if (i >= length || text[size_t(i)] < '0' || text[size_t(i)] > '9') return false;
  while (i < length && text[size_t(i)] >= '0' && text[size_t(i)] <= '9') ++i;
  return i >= length || !IsPdfRegular(text[size_t(i)]);
}

}  // namespace

CPdfPageCounter::CPdfPageCounter() = default;

CPdfPageCounter::~CPdfPageCounter() { CloseSecondHandle(); }

void CPdfPageCounter::CloseSecondHandle() {
  // Only a handle that opened is closed.
  if (m_secondFile) fclose(m_secondFile);
  m_secondFile = nullptr;
}

long CPdfPageCounter::Count(const char* path) {
  if (!path) path = "";
  // Both handles are closed on every way out, the second one first.
  struct Closer {
    CPdfPageCounter& counter;
    ~Closer() {
      counter.CloseSecondHandle();
      counter.m_file.Close();
    }
  } closer{*this};
  m_secondFile = OpenRegularFile(path);
  const int secondError = errno;
  m_file.Open(path);
  if (!m_secondFile) throw CPdfException(OpenFailureMessage(path, secondError).c_str());
  m_xref = m_file.GetXRef();
  m_rootNum = m_xref->GetRootNum();
  m_entries = &m_xref->GetEntries();
  return CountFromRoot();
}

long CPdfPageCounter::CountFromRoot() {
  bool isReference = false;
  std::vector<unsigned char> text = ReadRawObjectText(m_secondFile, m_rootNum, m_xref, *m_entries);
  const int64_t pages = GetNumberAfterKey(text.data(), int64_t(text.size()), "/Pages", isReference);
  if (pages > kMaxCount) return 0;

  text = ReadRawObjectText(m_secondFile, int32_t(pages), m_xref, *m_entries);
  const int64_t count = GetNumberAfterKey(text.data(), int64_t(text.size()), "/Count", isReference);
  if (!PlainIntegerAfterKey(text, "/Count")) return 0;
  if (isReference) return ResolveCount(count);
  // A count beyond the 32-bit range is no count; 0 lets the caller scan.
  return count > kMaxCount ? 0 : long(count);
}

// A /Count given as "n 0 R": the integer object n, or 0.
long CPdfPageCounter::ResolveCount(int64_t objectNumber) {
  if (objectNumber >= m_xref->GetSize()) return 0;
  CPdfObject value;
  m_xref->Fetch(int32_t(objectNumber), 0, value);
  if (!value.IsInt() || value.GetInt() < 0) return 0;
  return value.GetInt();
}

CPdfDocumentTool::CPdfDocumentTool() = default;

CPdfDocumentTool::~CPdfDocumentTool() = default;

long CPdfDocumentTool::CountPages(const char* path) {
  const long count = CountPagesInFile(path);
  WriteToStdout(("Page Count: " + std::to_string(count)).c_str());
  return count;
}

long CPdfDocumentTool::CountPagesInFile(const char* path) {
  CPdfPageCounter counter;
  return counter.Count(path);
}

TL_READER_END
