#include "app/core/script/shell_quoting_lexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/core/list/file_list_model.h"

namespace {

enum Kind { kCommand, kComment, kDouble, kSingle, kParam, kArith, kHereBody };

// Where a `case` stands, so that the ")" closing a pattern is not taken
// for the end of a $(...).
enum CaseStep { kCaseSubject, kCaseIn, kCasePattern, kCaseBody };

// "<", "<<" or "<<-" read, then the delimiter word of a here-document.
enum Redirect { kNoRedirect, kLess, kLessLess, kBeforeWord, kInWord };

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Blanks and operator characters end an unquoted word.
bool EndsWord(char c) { return IsOneOf(c, " \t\n;&|<>()"); }

// Reserved words after which the next word is a command again.
bool KeepsCommandPosition(const std::string& word) {
    for (const char* w : {"if", "then", "else", "elif", "do", "while", "until", "!", "{"})
        if (word == w) return true;
    return false;
}

}  // namespace

struct ShellQuotingLexer::Frame {
    int kind = kCommand;
    int id = 0;
    // kCommand: the top level or a $(...)
    bool substitution = false;
    int parens = 0;
    bool wordStart = true;  // a "#" here starts a comment
    bool inWord = false;
    bool plainWord = true;  // nothing quoted or expanded in the word so far
    std::string word;
    bool commandPosition = true;
    bool afterSemicolon = false;
    std::vector<int> cases;
    int redirect = kNoRedirect;
    HereDocument reading;
    bool wordSingle = false, wordDouble = false, wordEscaped = false;
    // kParam: ${...}
    bool paramInDouble = false;
    int paramChars = 0;
    bool operatorSeen = false;
    bool singleQuotesWork = true;
    // kArith: $((...))
    int depth = 0;
    bool closing = false;
    // kHereBody
    HereDocument document;
};

ShellQuotingLexer::ShellQuotingLexer() : ShellQuotingLexer(std::make_shared<State>()) {}

ShellQuotingLexer::ShellQuotingLexer(std::shared_ptr<State> state) : m_frames(1), m_state(std::move(state)) {}

ShellQuotingLexer::~ShellQuotingLexer() = default;

ShellQuotingLexer::Frame& ShellQuotingLexer::Top() { return m_frames.back(); }

void ShellQuotingLexer::Push(int kind) {
    const Frame& outer = Top();
    const bool inDouble = outer.kind == kDouble || (outer.kind == kParam && outer.paramInDouble) ||
                          (outer.kind == kHereBody && !outer.document.quoted);
    m_frames.emplace_back();
    Top().kind = kind;
    Top().id = ++m_lastFrameId;
    Top().paramInDouble = inDouble;
}

void ShellQuotingLexer::Feed(const std::string& text) {
    for (char c : text) FeedChar(c);
}

// A backslash and a line end vanish before anything else reads them,
// except where the shell reads characters as they stand.
void ShellQuotingLexer::FeedChar(char c) {
    if (m_heldBackslash) {
        m_heldBackslash = false;
        if (c == '\n') {
            if (!m_line.empty()) m_lineJoined = true;
            return;
        }
        ReadChar('\\');
    }
    if (c == '\\' && RemovesLineContinuation()) {
        m_heldBackslash = true;
        return;
    }
    ReadChar(c);
}

// Everywhere but in single quotes, comments, quoted here-document bodies
// and the character a backslash quotes; a backquote's body loses them all
// before it is read.
bool ShellQuotingLexer::RemovesLineContinuation() const {
    if (m_backquote) return true;
    if (m_escaped) return false;
    const Frame& f = m_frames.back();
    if (f.kind == kCommand && f.redirect == kInWord) return !f.wordSingle && !f.wordEscaped;
    return f.kind != kSingle && f.kind != kComment && !(f.kind == kHereBody && f.document.quoted);
}

void ShellQuotingLexer::FlushBackslash() {
    if (!m_heldBackslash) return;
    m_heldBackslash = false;
    ReadChar('\\');
}

void ShellQuotingLexer::ReadChar(char c) {
    // A here-document's lines are read as they stand before anything else
    // looks at them.
    const bool endsDocument = c == '\n' && EndsHereDocument();
    if (!endsDocument) {
        if (m_backquote)
            FeedBackquote(c);
        else
            Step(c);
    }
    if (c != '\n') {
        m_line += c;
    } else {
        m_line.clear();
        m_lineHasValue = false;
        m_lineJoined = false;
    }
}

void ShellQuotingLexer::OpenBackquote() {
    const Frame& f = Top();
    // Where the shell reads as inside double quotes; "${x#...}" and
    // "${x%...}" read their pattern as unquoted.
    m_backquoteInDouble = f.kind == kDouble || f.kind == kArith || (f.kind == kHereBody && !f.document.quoted) ||
                          (f.kind == kParam && f.paramInDouble && !f.singleQuotesWork);
    m_backquoteEscaped = false;
    m_backquote.reset(new ShellQuotingLexer(m_state));
}

// Inside backquotes a backslash first quotes only $, `, \ (and " inside
// "..."); the body is then read afresh.
void ShellQuotingLexer::FeedBackquote(char c) {
    if (m_backquoteEscaped) {
        m_backquoteEscaped = false;
        if (!IsOneOf(c, m_backquoteInDouble ? "$`\\\"" : "$`\\")) m_backquote->FeedChar('\\');
        m_backquote->FeedChar(c);
    } else if (c == '\\') {
        m_backquoteEscaped = true;
    } else if (c == '`') {
        m_backquote.reset();
    } else {
        m_backquote->FeedChar(c);
    }
}

void ShellQuotingLexer::Step(char c) {
    if (m_dollar) {
        const int dollar = m_dollar;
        m_dollar = 0;
        if (dollar == 1 && c == '(') {
            m_dollar = 2;
            return;
        }
        if (dollar == 1 && c == '{') {
            Push(kParam);
            return;
        }
        if (dollar == 2) {
            if (c == '(') {
                Push(kArith);
                return;
            }
            Push(kCommand);
            Top().substitution = true;
        }
    }
    Frame& f = Top();
    if (m_escaped) {
        m_escaped = false;
        if (f.kind == kCommand || f.kind == kParam) {
            if (f.kind == kCommand && c != '\n') {
                f.inWord = true;
                f.plainWord = false;
                f.wordStart = false;
            }
            return;
        }
        // Elsewhere a backslash quotes only some characters and is itself
        // kept before any other.
        if (IsOneOf(c, f.kind == kDouble ? "$`\"\\\n" : "$`\\\n")) return;
    }
    switch (f.kind) {
    case kCommand:
        StepCommand(c);
        return;
    case kComment:
        if (c == '\n') {
            m_frames.pop_back();
            Step(c);
        }
        return;
    case kSingle:
        if (c == '\'') m_frames.pop_back();
        return;
    case kHereBody:
        if (f.document.quoted) return;
        break;
    case kDouble:
        if (c == '"') {
            m_frames.pop_back();
            return;
        }
        break;
    case kParam:
        // In "${x:-'a'}" the single quotes are text; in "${x#'a'}" they quote.
        if (!f.operatorSeen && f.paramChars++ > 0 && !(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            f.operatorSeen = true;
            f.singleQuotesWork = !f.paramInDouble || c == '#' || c == '%';
        }
        if (c == '}') {
            m_frames.pop_back();
            return;
        }
        if (c == '"' || (c == '\'' && f.singleQuotesWork)) {
            Push(c == '"' ? kDouble : kSingle);
            return;
        }
        break;
    case kArith:
        if (f.closing) {
            f.closing = false;
            if (c == ')') {
                m_frames.pop_back();
                return;
            }
        }
        if (c == '(') f.depth++;
        if (c == ')') {
            if (f.depth > 0)
                f.depth--;
            else
                f.closing = true;
        }
        break;
    }
    // What expands inside "...", ${...}, $((...)) and an unquoted
    // here-document's body.
    if (c == '\\')
        m_escaped = true;
    else if (c == '$')
        m_dollar = 1;
    else if (c == '`')
        OpenBackquote();
}

void ShellQuotingLexer::StepCommand(char c) {
    Frame& f = Top();
    const bool doubleSemicolon = c == ';' && f.afterSemicolon;
    f.afterSemicolon = c == ';' && !doubleSemicolon;
    switch (f.redirect) {
    case kLess:
        f.redirect = kNoRedirect;
        if (c == '<') {
            f.redirect = kLessLess;
            f.reading = HereDocument();
            f.reading.commandId = f.id;
            return;
        }
        break;
    case kLessLess:
        f.redirect = kBeforeWord;
        if (c == '-') {
            f.reading.stripTabs = true;
            return;
        }
        // fall through
    case kBeforeWord:
        if (c == ' ' || c == '\t') return;
        if (EndsWord(c)) {
            f.redirect = kNoRedirect;  // "<<" without a word: the shell refuses it
            break;
        }
        f.redirect = kInWord;
        f.wordSingle = f.wordDouble = f.wordEscaped = false;
        // fall through
    case kInWord:
        if (StepDelimiterWord(c)) return;
        break;
    }

    const auto quotedPart = [&f] {
        f.inWord = true;
        f.plainWord = false;
        f.wordStart = false;
    };
    switch (c) {
    case '\n':
        EndWord();
        f.wordStart = true;
        f.commandPosition = true;
        // Shells differ on where a body starts when its command is left
        // before a line end, as in "cat <<E $(" and a new line: no value
        // can be put in such a script safely.
        for (const HereDocument& d : m_pending)
            if (d.commandId != f.id) m_state->unfollowed = true;
        if (!m_pending.empty()) StartNextHereDocument();
        return;
    case ' ':
    case '\t':
        EndWord();
        f.wordStart = true;
        return;
    case '#':
        if (f.wordStart) {
            Push(kComment);
            return;
        }
        break;
    case '\\':
        quotedPart();
        m_escaped = true;
        return;
    case '\'':
    case '"':
        quotedPart();
        Push(c == '"' ? kDouble : kSingle);
        return;
    case '`':
        quotedPart();
        OpenBackquote();
        return;
    case '$':
        quotedPart();
        m_dollar = 1;
        return;
    case ';':
    case '&':
    case '|':
    case '>':
    case '<':
        EndWord();
        f.wordStart = true;
        if (c != '>' && c != '<') f.commandPosition = true;
        if (c == '<') f.redirect = kLess;
        if (doubleSemicolon && !f.cases.empty() && f.cases.back() == kCaseBody) f.cases.back() = kCasePattern;
        return;
    case '(':
        EndWord();
        f.wordStart = true;
        if (f.cases.empty() || f.cases.back() != kCasePattern) {
            f.parens++;
            f.commandPosition = true;
        }
        return;
    case ')':
        EndWord();
        f.wordStart = true;
        if (!f.cases.empty() && f.cases.back() == kCasePattern) {
            f.cases.back() = kCaseBody;
            f.commandPosition = true;
        } else if (f.parens > 0) {
            f.parens--;
        } else if (f.substitution) {
            m_frames.pop_back();
        }
        return;
    }
    f.inWord = true;
    f.wordStart = false;
    f.word += c;
}

// One character of a here-document's delimiter word; false when the word
// has ended before it. The delimiter is the word with its quotes taken off.
bool ShellQuotingLexer::StepDelimiterWord(char c) {
    Frame& f = Top();
    std::string& delimiter = f.reading.delimiter;
    if (f.wordEscaped) {
        f.wordEscaped = false;
        if (f.wordDouble && !IsOneOf(c, "$`\"\\\n")) delimiter += '\\';
        if (c != '\n') delimiter += c;
        return true;
    }
    if (f.wordSingle) {
        if (c == '\'')
            f.wordSingle = false;
        else
            delimiter += c;
        return true;
    }
    if (c == '\\' || c == '\'' || c == '"') {
        f.reading.quoted = true;
        if (c == '\\')
            f.wordEscaped = true;
        else if (c == '\'' && !f.wordDouble)
            f.wordSingle = true;
        else if (c == '"')
            f.wordDouble = !f.wordDouble;
        else
            delimiter += c;
        return true;
    }
    if (!f.wordDouble && EndsWord(c)) {
        // Shells differ on delimiters that hold quotes, backslashes, "$",
        // backquotes or line ends, and on an empty one.
        if (delimiter.empty() || delimiter.find_first_of("\n\\$`'\"") != std::string::npos) m_state->unfollowed = true;
        m_pending.push_back(f.reading);
        f.redirect = kNoRedirect;
        return false;
    }
    delimiter += c;
    return true;
}

void ShellQuotingLexer::EndWord() {
    Frame& f = Top();
    if (!f.inWord) return;
    const bool wasCommand = f.commandPosition;
    const bool plain = f.plainWord;
    std::vector<int>& cases = f.cases;
    f.commandPosition = false;
    if (!cases.empty() && cases.back() == kCaseSubject) {
        cases.back() = kCaseIn;
    } else if (!cases.empty() && cases.back() == kCaseIn) {
        if (plain && f.word == "in") cases.back() = kCasePattern;
    } else if (plain && f.word == "esac" && !cases.empty() &&
               (cases.back() == kCasePattern || (cases.back() == kCaseBody && wasCommand))) {
        cases.pop_back();
    } else if (plain && wasCommand && f.word == "case") {
        cases.push_back(kCaseSubject);
    } else if (plain && wasCommand && KeepsCommandPosition(f.word)) {
        f.commandPosition = true;
    }
    f.inWord = false;
    f.plainWord = true;
    f.word.clear();
}

void ShellQuotingLexer::StartNextHereDocument() {
    const HereDocument document = m_pending.front();
    m_pending.erase(m_pending.begin());
    Push(kHereBody);
    Top().document = document;
}

// The lowest open here-document whose delimiter the line is; -1 for none.
int ShellQuotingLexer::DelimiterFrame(const std::string& line) const {
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const HereDocument& d = m_frames[i].document;
        if (m_frames[i].kind != kHereBody) continue;
        const size_t start = d.stripTabs ? std::min(line.find_first_not_of('\t'), line.size()) : 0;
        if (line.compare(start, std::string::npos, d.delimiter) == 0) return static_cast<int>(i);
    }
    return -1;
}

bool ShellQuotingLexer::EndsHereDocument() {
    const int frame = DelimiterFrame(m_line);
    if (frame < 0) return false;
    // Joined to the line before, it is a delimiter to other shells, not to
    // dash.
    if (m_lineJoined) {
        m_state->unfollowed = true;
        return false;
    }
    // A value that completes the delimiter line ends the body early.
    if (m_lineHasValue) m_state->spoiled = true;
    // A $(...), backquote or ${...} opened in the body is still open: dash
    // reads the line inside it, other shells end the body.
    if (static_cast<size_t>(frame) + 1 != m_frames.size() || m_backquote)
        m_state->unfollowed = true;
    m_frames.resize(static_cast<size_t>(frame));
    m_backquote.reset();
    m_escaped = false;
    m_dollar = 0;
    if (!m_pending.empty()) StartNextHereDocument();
    return true;
}

std::string ShellQuotingLexer::Value(const std::string& variable, const std::string& value) {
    m_state->valueWritten = true;
    bool literal = false;
    return Write(variable, value, literal);
}

std::string ShellQuotingLexer::Write(const std::string& variable, const std::string& value, bool& literal) {
    // Not followed by a line end: the backslash quotes what comes next.
    FlushBackslash();
    if (!m_backquote) {
        std::string text = Reference(variable, value, literal);
        TrackWritten(text, literal);
        return text;
    }
    // Inside backquotes: what the body must read, with its backslashes and
    // backquotes quoted once more for this level.
    const bool escaped = m_backquoteEscaped;
    m_backquoteEscaped = false;
    if (escaped) m_backquote->FeedChar('\\');
    const std::string inner = m_backquote->Write(variable, value, literal);
    std::string text;
    if (escaped && IsOneOf(inner.empty() ? '\0' : inner[0], m_backquoteInDouble ? "$`\\\"" : "$`\\")) text = "\\";
    for (char c : inner) {
        if (c == '\\' || c == '`') text += '\\';
        text += c;
    }
    TrackWritten(text, literal);
    return text;
}

std::string ShellQuotingLexer::Reference(const std::string& variable, const std::string& value, bool& literal) {
    if (m_dollar == 2) {
        Push(kCommand);
        Top().substitution = true;
    }
    // A "$" right before the value stays a dollar sign.
    const bool afterDollar = m_dollar == 1;
    m_dollar = 0;
    const bool escaped = m_escaped;
    m_escaped = false;
    const std::string ref = "${" + variable + "}";
    const std::string quoted = "\"" + ref + "\"";
    Frame& f = Top();
    switch (f.kind) {
    case kCommand:
        if (f.redirect == kLess) f.redirect = kNoRedirect;
        // The shell would take the delimiter as written, and the body's end
        // would then be the value's to choose.
        if (f.redirect != kNoRedirect) m_state->spoiled = true;
        f.inWord = true;
        f.plainWord = false;
        f.wordStart = false;
        // A backslash before the value becomes a line continuation.
        return escaped ? "\n" + quoted : quoted;
    case kParam:
        // The value as a parameter's name is no value.
        if (!f.operatorSeen) m_state->unfollowed = true;
        // In "${x:-\...}" the backslash stays; elsewhere it quotes.
        if (escaped && f.paramInDouble && !f.singleQuotesWork) return "\\" + quoted;
        return escaped ? "\n" + quoted : quoted;
    case kComment:
        return ref;
    case kSingle:
        return "'" + quoted + "'";
    case kArith: {
        // "$12" or "\12" would not be the number.
        if (escaped || afterDollar) m_state->unfollowed = true;
        const long long number = ReadLeadingNumber(value);
        return number < 0 ? "(" + std::to_string(number) + ")" : std::to_string(number);
    }
    case kHereBody:
        if (f.document.quoted) {
            // Were the body misjudged as quoted, these would be expanded.
            if (value.find_first_of("$`\\") != std::string::npos) m_state->spoiled = true;
            literal = true;
            return value;
        }
        // Nothing keeps a "$" apart from a reference in such a body.
        if (afterDollar) m_state->unfollowed = true;
        break;
    }
    // "..." and an unquoted here-document's body: a backslash before the
    // value stays a backslash.
    if (afterDollar) return "\"\"" + ref;
    return escaped ? "\\" + ref : ref;
}

// Follows the lines of text written for a value. A value written as it
// stands must not end a here-document or start a line whose tabs "<<-"
// takes off.
void ShellQuotingLexer::TrackWritten(const std::string& text, bool literal) {
    if (!literal) {
        // References hold no line end other than a line continuation.
        for (char c : text)
            if (c != '\n') m_line += c;
        return;
    }
    bool stripsTabs = false;
    for (const Frame& f : m_frames) stripsTabs = stripsTabs || (f.kind == kHereBody && f.document.stripTabs);
    for (char c : text) {
        if (c == '\n') {
            if (DelimiterFrame(m_line) >= 0) m_state->spoiled = true;
            m_line.clear();
            continue;
        }
        if (c == '\t' && stripsTabs && m_line.find_first_not_of('\t') == std::string::npos) m_state->spoiled = true;
        m_line += c;
    }
    m_lineHasValue = true;
}
