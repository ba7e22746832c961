// The parser half of CPdfParser: builds objects from tokens.
#include "reader/PdfParser.h"

#include "reader/PdfArray.h"
#include "reader/PdfDict.h"
#include "reader/PdfException.h"
#include "reader/ReaderLimits.h"

TL_READER_BEGIN

CPdfParser::CPdfParser(CPdfXRef* xref, CPdfStream* stream) : m_xref(xref), m_input(stream) {
  // From here on m_buf1 is the current token and m_buf2 the one after it.
  GetToken(m_buf1);
  GetToken(m_buf2);
}

CPdfParser::~CPdfParser() = default;

void CPdfParser::Shift() {
  m_buf1 = std::move(m_buf2);
  GetToken(m_buf2);
}

void CPdfParser::GetObj(CPdfObject& out) { GetObj(out, 0); }

void CPdfParser::GetObj(CPdfObject& out, int depth) {
  const bool opensContainer = m_buf1.IsCmd("[") || m_buf1.IsCmd("<<");
  if (opensContainer && depth >= kMaxNestingDepth) {
    // Too deep: the opening token is consumed and the value is an error.
    Shift();
    out.InitError();
    return;
  }

  if (m_buf1.IsCmd("[")) {
    Shift();
    out.InitArray(m_xref);
    CPdfArray* array = out.GetArray();
    // The end of the input closes the array too, so cut-off data still yields the elements read so
    // far.
    while (!m_buf1.IsCmd("]") && !m_buf1.IsEof()) {
      CPdfObject element;
      GetObj(element, depth + 1);
      array->Add(element);
    }
    Shift();
    return;
  }

  if (m_buf1.IsCmd("<<")) {
    Shift();
    out.InitDict(m_xref);
    CPdfDict* dict = out.GetDict();
    while (!m_buf1.IsCmd(">>") && !m_buf1.IsEof()) {
      if (!m_buf1.IsName()) {
        Shift();
        continue;
      }
      // The key is copied because Shift replaces m_buf1 and its text.
      const std::string key = m_buf1.GetName();
      Shift();
      // An error in the value's place drops the key; the next round then skips the error token
      // itself.
      if (m_buf1.IsError()) continue;
      CPdfObject value;
      GetObj(value, depth + 1);
      dict->Add(key.c_str(), value);
    }
    if (m_buf1.IsCmd(">>") && m_buf2.IsCmd("stream")) {
      CPdfStream* stream = MakeStream(out);
      if (stream) {
        out.InitStream(stream);
        // InitStream took its own reference, so the one from MakeStream is given back.
        stream->DecRef();
      } else {
        out.InitError();
      }
    } else {
      Shift();
    }
    return;
  }

  if (m_buf1.IsInt()) {
    const int32_t num = m_buf1.GetInt();
    Shift();
    // For "12 0 R", 12 has been shifted out, leaving 0 and R in the buffers. For "12 0 5" the test
    // fails, 12 is a plain integer and 0 waits for the next call.
    if (m_buf1.IsInt() && m_buf2.IsCmd("R")) {
      out.InitRef(num, m_buf1.GetInt());
      Shift();
      Shift();
    } else {
      out.InitInt(num);
    }
    return;
  }

  out.Copy(m_buf1);
  Shift();
}

// Runs while m_buf1 is ">>" and m_buf2 is "stream", so the input stands just behind the keyword; a
// Shift before the data is skipped would read stream bytes as tokens.
CPdfStream* CPdfParser::MakeStream(const CPdfObject& dict) {
  // The data starts on the line after the keyword.
  for (;;) {
    const int c = GetChar();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      if (LookChar() == '\n') GetChar();
      break;
    }
  }
  const int64_t pos = m_input->GetPos();

  CPdfObject length;
  if (CPdfDict* streamDict = dict.GetDict()) streamDict->Lookup("Length", length);
  // A negative Length is no length at all.
  if (!length.IsInt() || length.GetInt() < 0) return nullptr;
  CPdfStreamRef sub(m_input->MakeSubStream(pos, true, length.GetInt(), dict));
  if (!sub) return nullptr;

  CPdfStreamRef result;
  CPdfStream* filtered = sub->AddFilters(dict);
  if (filtered) {
    sub.Release();  // the filter (or the stream itself) holds it now
    result.Reset(filtered);
  }

  // Jumps past the data wherever reading stands now. The two shifts then flush ">>" and "stream",
  // which makes the first token after the data current.
  m_input->SetPos(pos + length.GetInt(), 0);
  Shift();
  Shift();
  if (!m_buf1.IsCmd("endstream")) throw CPdfException("Missing 'endstream'");
  Shift();
  return result.Release();
}

TL_READER_END
