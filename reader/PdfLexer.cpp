// The lexer half of CPdfParser: cuts the input into tokens.
#include <string>

#include "reader/PdfCharClass.h"
#include "reader/PdfNumbers.h"
#include "reader/PdfParser.h"

TL_READER_BEGIN

void CPdfParser::GetToken(CPdfObject& out) {
  // White space and comments are skipped first, then one character decides which reader takes
  // over. The readers for names, numbers and keywords look ahead before taking a character, so the
  // one that ends a token stays in the input for the next call.
  int c;
  for (;;) {
    c = GetChar();
    if (c < 0) {
      out.InitEof();
      return;
    }
    if (c == '%') {
      while ((c = GetChar()) >= 0 && c != '\r' && c != '\n') {
      }
      if (c < 0) {
        out.InitEof();
        return;
      }
      // Only one line-end character is taken with the comment; the LF of a CR LF pair is then
      // skipped as white space.
      continue;
    }
    if (!IsPdfWhite(c)) break;
  }

  switch (c) {
    case '(':
      ReadLiteralString(out);
      return;
    case ')':
    case '{':
    case '}':
      // The character is already taken, so the next call moves on past it.
      out.InitError();
      return;
    case '/':
      ReadName(out);
      return;
    case '<':
      if (LookChar() == '<') {
        GetChar();
        out.InitCmd("<<");
      } else {
        ReadHexString(out);
      }
      return;
    case '>':
      if (LookChar() == '>') {
        GetChar();
        out.InitCmd(">>");
      } else {
        out.InitError();
      }
      return;
    case '[':
      out.InitCmd("[");
      return;
    case ']':
      out.InitCmd("]");
      return;
    default:
      break;
  }
  if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
    ReadNumber(c, out);
  } else {
    ReadKeyword(c, out);
  }
}

void CPdfParser::ReadLiteralString(CPdfObject& out) {
  std::string text;
  // Nested parentheses are kept as text: (a(b)c) gives a(b)c. The end of the input also ends the
  // string, with what was read so far.
  int depth = 1;
  for (;;) {
    int c = GetChar();
    if (c < 0) break;
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 1) break;
      --depth;
    } else if (c == '\\') {
      c = GetChar();
      if (c < 0) break;
      switch (c) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = 0x08; break;
        case 'f': c = 0x0C; break;
        case '\n':
          // A backslash before a line end joins the two lines: nothing is added to the text, and
          // CR LF counts as one line end.
          continue;
        case '\r':
          if (LookChar() == '\n') GetChar();
          continue;
        default:
          // Takes up to three octal digits: \1234 gives 83, the letter S, and leaves the 4 as
          // ordinary text. The mask keeps one byte, so \777 gives 255. An escaped character
          // outside the cases above stands for itself, so \( adds a parenthesis without changing
          // the depth.
          if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int digits = 1; digits < 3; ++digits) {
              const int next = LookChar();
              if (next < '0' || next > '7') break;
              value = value * 8 + (GetChar() - '0');
            }
            c = value & 0xFF;
            // The metadata build drops zero bytes from literal strings.
            if (c == 0 && TL_READER_IS_METADATA) continue;
          }
          break;
      }
      text.push_back(static_cast<char>(c));
      continue;
    }
    if (c == 0 && TL_READER_IS_METADATA) continue;
    text.push_back(static_cast<char>(c));
  }
  // The value ends at its first zero byte.
  out.InitString(text.c_str());
}

void CPdfParser::ReadHexString(CPdfObject& out) {
  std::string text;
  // Holds the first digit of a pair until the second comes; -1 means none is waiting.
  int high = -1;
  for (;;) {
    const int c = GetChar();
    if (c < 0 || c == '>') break;
    if (IsPdfWhite(c)) continue;
    int digit = HexDigitValue(c);
    // A character that is no hex digit still fills its place in the pair, so 4G gives 0x40.
    if (digit < 0) digit = 0;
    if (high < 0) {
      high = digit;
    } else {
      text.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  // A last digit without a partner is taken as the high one: <486> gives 0x48 and 0x60.
  if (high >= 0) text.push_back(static_cast<char>(high * 16));
  out.InitString(text.c_str());
}

void CPdfParser::ReadName(CPdfObject& out) {
  std::string text;
  while (IsPdfRegular(LookChar())) {
    const int c = GetChar();
    if (c == '#') {
      // #41 gives the letter A, and #4G gives 0x40 with the G used up. When no hex digit follows,
      // the # itself is kept as part of the name.
      const int first = HexDigitValue(LookChar());
      if (first >= 0) {
        GetChar();
        // The character after the first digit is taken in any case.
        const int second = HexDigitValue(GetChar());
        text.push_back(static_cast<char>(first * 16 + (second >= 0 ? second : 0)));
        continue;
      }
    }
    text.push_back(static_cast<char>(c));
  }
  out.InitName(text.c_str());
}

void CPdfParser::ReadNumber(int first, CPdfObject& out) {
  std::string text(1, static_cast<char>(first));
  // A point anywhere makes the number real, so 4. is real and 4 is an integer. A minus sign counts
  // only as the first character: 1-2 is cut into 1 and -2.
  bool real = first == '.';
  for (;;) {
    const int c = LookChar();
    if (c == '.') {
      real = true;
    } else if (c < '0' || c > '9') {
      break;
    }
    text.push_back(static_cast<char>(GetChar()));
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (real) {
    out.InitReal(ParseReal(begin, end));
  } else {
    out.InitInt(ParseInt32(begin, end));
  }
}

void CPdfParser::ReadKeyword(int first, CPdfObject& out) {
  std::string text(1, static_cast<char>(first));
  while (IsPdfRegular(LookChar())) text.push_back(static_cast<char>(GetChar()));
  // The whole word has to match, in lower case; any other word, such as obj or True, becomes a
  // command.
  if (text == "true") {
    out.InitBool(true);
  } else if (text == "false") {
    out.InitBool(false);
  } else if (text == "null") {
    out.InitNull();
  } else {
    out.InitCmd(text.c_str());
  }
}

TL_READER_END
