/*
 * Reads PDF object text directly from its bytes and writes names and strings back in PDF syntax.
 * One cursor class, Scanner, serves two styles of reading: a recursive descent that fills a
 * RawDictionary, and a flat run of tokens used to check an object header or to collect references.
 * Both share the same string and name readers, so text inside a string is never taken for
 * structure.
 */
#include "metadex/RawDictionary.h"

#include "reader/PdfCharClass.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace metadex {

namespace {

// Limits the recursion of Dictionary and Value, so that deeply nested input fails instead of
// exhausting the stack.
constexpr int kMaxDepth = 64;

// The reader's character classes, so both read names and numbers alike.
using pdfreader::metadata::HexDigitValue;
using pdfreader::metadata::IsPdfDelimiter;
using pdfreader::metadata::IsPdfRegular;
using pdfreader::metadata::IsPdfWhite;

class Scanner {
public:
    explicit Scanner(const std::string& text, size_t pos) : m_text(text), m_pos(pos) {}

    size_t Pos() const { return m_pos; }

    void SkipWhite()
    {
        while (m_pos < m_text.size()) {
            const unsigned char c = Byte(m_pos);
            if (IsPdfWhite(c)) {
                ++m_pos;
            } else if (c == '%') {
                while (m_pos < m_text.size() && Byte(m_pos) != '\r' && Byte(m_pos) != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    // m_pos may equal the text's length, where no token matches, but must not exceed it, as
    // compare would then throw.
    bool At(const char* token) const { return m_text.compare(m_pos, std::strlen(token), token) == 0; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

    // The next token: a run of regular bytes, or one delimiter ("<<" and
    // ">>" whole); strings and names are skipped and give "(" and "/".
    std::string NextToken()
    {
        SkipWhite();
        if (AtEnd())
            return std::string();
        const size_t start = m_pos;
        RawValue ignored;
        if (Byte(m_pos) == '(') {
            Literal(ignored);
            return "(";
        }
        if (Byte(m_pos) == '/') {
            Name(ignored);
            return "/";
        }
        if (At("<<") || At(">>")) {
            m_pos += 2;
            return m_text.substr(start, 2);
        }
        // A hexadecimal string gives the same token as a literal one. "<<" has to be ruled out
        // first, since it begins with the same byte.
        if (Byte(m_pos) == '<') {
            Hex(ignored);
            return "(";
        }
        if (!IsPdfRegular(Byte(m_pos))) {
            ++m_pos;
            return m_text.substr(start, 1);
        }
        Token();
        return m_text.substr(start, m_pos - start);
    }

    // Ten digits at most keep std::stoll from overflowing. The value may still exceed 32 bits,
    // which ObjectReferences checks for itself.
    static bool IsUnsigned(const std::string& token)
    {
        return !token.empty() && token.size() <= 10 && token.find_first_not_of("0123456789") == std::string::npos;
    }

    // Expects the cursor on "<<". On failure out keeps the entries read so far and its end stays
    // unset, so the result counts only when true is returned.
    bool Dictionary(RawDictionary& out, int depth)
    {
        if (depth > kMaxDepth || !At("<<"))
            return false;
        m_pos += 2;
        for (;;) {
            SkipWhite();
            if (m_pos >= m_text.size())
                return false;
            if (At(">>")) {
                m_pos += 2;
                out.end = m_pos;
                return true;
            }
            if (Byte(m_pos) != '/')
                return false;
            RawValue key;
            Name(key);
            SkipWhite();
            RawValue value;
            if (!Value(value, depth + 1))
                return false;
            // The key is compared in decoded form: /A#42 and /AB are the same entry.
            out.entries.emplace(key.bytes, value);
        }
    }

private:
    unsigned char Byte(size_t i) const { return static_cast<unsigned char>(m_text[i]); }

    // Strings and names leave through their own readers with decoded bytes. Other kinds are parsed
    // just to find where they end, and then copied as raw text from start. A key without a value,
    // as in "/A >>", meets the '>' here and makes the whole dictionary fail.
    bool Value(RawValue& out, int depth)
    {
        if (m_pos >= m_text.size() || depth > kMaxDepth)
            return false;
        const size_t start = m_pos;
        const unsigned char c = Byte(m_pos);
        out.kind = RawValue::Other;
        if (c == '(')
            return Literal(out);
        if (At("<<")) {
            RawDictionary nested;
            if (!Dictionary(nested, depth))
                return false;
        } else if (c == '<') {
            return Hex(out);
        } else if (c == '/') {
            Name(out);
            return true;
        } else if (c == '[') {
            ++m_pos;
            for (;;) {
                SkipWhite();
                if (m_pos >= m_text.size())
                    return false;
                if (Byte(m_pos) == ']') {
                    ++m_pos;
                    break;
                }
                RawValue item;
                if (!Value(item, depth + 1))
                    return false;
            }
        } else if (IsPdfRegular(c)) {
            Token();
            Reference();
        } else {
            return false;
        }
        out.bytes = m_text.substr(start, m_pos - start);
        return true;
    }

    void Token()
    {
        while (m_pos < m_text.size() && IsPdfRegular(Byte(m_pos)))
            ++m_pos;
    }

    // After a number: "gen R" makes it a reference.
    void Reference()
    {
        const size_t numberEnd = m_pos;
        // A second scanner looks ahead, so m_pos moves only when the whole pattern fits. In "3 0
        // R" it goes from 1 to 5; in "[3 0 7]" it stays after the 3, and 0 is read as the next
        // item. The byte after R must end the token, so "3 0 Rx" is no reference.
        Scanner ahead(m_text, m_pos);
        ahead.SkipWhite();
        const size_t genStart = ahead.m_pos;
        ahead.Token();
        if (!IsUnsigned(m_text.substr(genStart, ahead.m_pos - genStart)))
            return;
        ahead.SkipWhite();
        if (ahead.At("R") && (ahead.m_pos + 1 >= m_text.size() || !IsPdfRegular(Byte(ahead.m_pos + 1))))
            m_pos = ahead.m_pos + 1;
        else
            m_pos = numberEnd;
    }

    void Name(RawValue& out)
    {
        out.kind = RawValue::Name;
        out.bytes.clear();
        ++m_pos;
        while (m_pos < m_text.size() && IsPdfRegular(Byte(m_pos))) {
            // A '#' without two hexadecimal digits after it is kept as an ordinary byte.
            if (Byte(m_pos) == '#' && m_pos + 2 < m_text.size() && HexDigitValue(Byte(m_pos + 1)) >= 0 &&
                HexDigitValue(Byte(m_pos + 2)) >= 0) {
                out.bytes.push_back(static_cast<char>(HexDigitValue(Byte(m_pos + 1)) * 16 + HexDigitValue(Byte(m_pos + 2))));
                m_pos += 3;
            } else {
                out.bytes.push_back(m_text[m_pos++]);
            }
        }
    }

    // Bytes that are not digits, such as blanks, are passed over. With an odd number of digits the
    // last one counts as the high half: <48656> gives 48 65 60.
    bool Hex(RawValue& out)
    {
        out.kind = RawValue::String;
        ++m_pos;
        int high = -1;
        while (m_pos < m_text.size() && Byte(m_pos) != '>') {
            const int digit = HexDigitValue(Byte(m_pos++));
            if (digit < 0)
                continue;
            if (high < 0) {
                high = digit;
            } else {
                out.bytes.push_back(static_cast<char>(high * 16 + digit));
                high = -1;
            }
        }
        if (m_pos >= m_text.size())
            return false;
        ++m_pos;
        if (high >= 0)
            out.bytes.push_back(static_cast<char>(high * 16));
        return true;
    }

    bool Literal(RawValue& out)
    {
        out.kind = RawValue::String;
        ++m_pos;
        // Balanced parentheses belong to the string, and only the one that brings nesting to 0
        // ends it. Escaped ones never reach this count.
        int nesting = 1;
        while (m_pos < m_text.size()) {
            unsigned char c = Byte(m_pos++);
            if (c == '(') {
                ++nesting;
            } else if (c == ')') {
                if (--nesting == 0)
                    return true;
            } else if (c == '\\') {
                if (m_pos >= m_text.size())
                    return false;
                c = Byte(m_pos++);
                static const char kEscapes[] = "n\nr\rt\tb\bf\f";
                // The table holds pairs of letter and control byte, so only a match at an even
                // offset is an escape letter. The test of c is needed because strchr also finds
                // the terminating zero, at offset 10, and e[1] would then lie past the array.
                if (const char* e = std::strchr(kEscapes, c); e && c && ((e - kEscapes) % 2 == 0)) {
                    out.bytes.push_back(e[1]);
                } else if (c >= '0' && c <= '7') {
                    int value = c - '0';
                    // Up to three octal digits form one byte: \101 gives 65. Larger values keep
                    // their low eight bits, so \400 gives 0.
                    for (int i = 0; i < 2 && m_pos < m_text.size() && Byte(m_pos) >= '0' && Byte(m_pos) <= '7'; ++i)
                        value = value * 8 + (Byte(m_pos++) - '0');
                    out.bytes.push_back(static_cast<char>(value & 0xFF));
                } else if (c == '\r') {
                    if (m_pos < m_text.size() && Byte(m_pos) == '\n')
                        ++m_pos;
                } else if (c != '\n') {
                    out.bytes.push_back(static_cast<char>(c));
                }
                continue;
            } else if (c == '\r') {
                // An end of line in a string reads as LF.
                if (m_pos < m_text.size() && Byte(m_pos) == '\n')
                    ++m_pos;
                c = '\n';
            }
            out.bytes.push_back(static_cast<char>(c));
        }
        return false;
    }

    const std::string& m_text;
    size_t m_pos;
};

}  // namespace

// start must not lie beyond the end of text. In "7 0 obj << /A 1 >>" the "obj" at 4 comes before
// the "<<" at 8, so scanning begins at 7. If start is already at the dictionary, a later "obj" is
// ignored.
bool ParseRawDictionary(const std::string& text, size_t start, RawDictionary& out)
{
    out = RawDictionary();
    size_t from = start;
    const size_t obj = text.find("obj", start);
    const size_t open = text.find("<<", start);
    if (obj != std::string::npos && (open == std::string::npos || obj < open))
        from = obj + 3;
    Scanner scanner(text, from);
    scanner.SkipWhite();
    return scanner.Dictionary(out, 0);
}

// The numbers are compared as text, so "07 0 obj" does not match 7. The order of the calls
// matters, since each one consumes a token.
bool HasObjectHeader(const std::string& text, std::int32_t num, std::int32_t gen)
{
    Scanner scanner(text, 0);
    return scanner.NextToken() == std::to_string(num) && scanner.NextToken() == std::to_string(gen) &&
           scanner.NextToken() == "obj";
}

std::vector<std::pair<std::int32_t, std::int32_t>> ObjectReferences(const std::string& text)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> references;
    Scanner scanner(text, 0);
    for (int i = 0; i < 3; ++i)
        scanner.NextToken();
    // The two tokens before the current one.
    std::string first, second;
    while (!scanner.AtEnd()) {
        const std::string token = scanner.NextToken();
        if (token == "stream" || token == "endobj")
            break;
        // When the token is R, first and second hold the number and generation: "3 0 R" gives the
        // pair 3, 0. Repeated references are kept, in the order of the text.
        if (token == "R" && Scanner::IsUnsigned(first) && Scanner::IsUnsigned(second)) {
            const long long num = std::stoll(first), gen = std::stoll(second);
            if (num <= INT32_MAX && gen <= INT32_MAX)
                references.emplace_back(static_cast<std::int32_t>(num), static_cast<std::int32_t>(gen));
        }
        first = second;
        second = token;
    }
    return references;
}

// The inverse of Scanner's Name: "A B" becomes /A#20B. '#' itself is escaped too, or it could be
// read back as the start of an escape.
std::string NameToken(const std::string& name)
{
    std::string token = "/";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7E || byte == '#' || IsPdfDelimiter(byte)) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "#%02X", byte);
            token += escaped;
        } else {
            token += c;
        }
    }
    return token;
}

// No byte needs escaping in this form: "A(" becomes <4128>, and empty input gives <>.
std::string HexStringToken(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string token = "<";
    for (const char c : bytes) {
        token += kDigits[static_cast<unsigned char>(c) >> 4];
        token += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return token + ">";
}

}  // namespace metadex
