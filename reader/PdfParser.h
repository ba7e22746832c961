#pragma once
// Lexer and recursive parser with a look-ahead of two tokens. Builds
// arrays, dictionaries, references and, after a dictionary followed by
// "stream", stream objects.
#include "reader/PdfObject.h"
#include "reader/PdfStream.h"

TL_READER_BEGIN

class CPdfParser {
 public:
  // Takes over the caller's reference to stream and reads two tokens ahead.
  CPdfParser(CPdfXRef* xref, CPdfStream* stream);
  virtual ~CPdfParser();

  // The next object.
  void GetObj(CPdfObject& out);
  // The lexer: the next token.
  void GetToken(CPdfObject& out);
  void Shift();
  // The stream following dictionary object dict (one reference), or
  // nullptr.
  CPdfStream* MakeStream(const CPdfObject& dict);

 private:
  CPdfParser(const CPdfParser&) = delete;
  CPdfParser& operator=(const CPdfParser&) = delete;

  void GetObj(CPdfObject& out, int depth);
  void ReadLiteralString(CPdfObject& out);
  void ReadHexString(CPdfObject& out);
  void ReadName(CPdfObject& out);
  void ReadNumber(int first, CPdfObject& out);
  void ReadKeyword(int first, CPdfObject& out);
  int GetChar() { return m_input->GetChar(); }
  int LookChar() { return m_input->LookChar(); }

  CPdfXRef* m_xref;
  CPdfStreamRef m_input;
  CPdfObject m_buf1;
  CPdfObject m_buf2;
};

TL_READER_END
