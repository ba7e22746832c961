// Follows a script the way /bin/sh (dash) reads it (line continuations,
// comments, backslashes, quotes, $(...), backquotes, ${...}, $((...)),
// here-documents), far enough to know at each point how a value has to be
// written there for the shell to take exactly that value and never run any
// of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ShellQuotingLexer {
public:
    ShellQuotingLexer();
    ~ShellQuotingLexer();
    ShellQuotingLexer(const ShellQuotingLexer&) = delete;
    ShellQuotingLexer& operator=(const ShellQuotingLexer&) = delete;

    // Script text as it is written out.
    void Feed(const std::string& text);
    // The text to write where the script stands now so that the shell reads
    // the value of `variable` (which holds `value`): a reference to the
    // variable, quoted as its place needs; the number that `value` starts
    // with inside arithmetic; the value itself in a quoted here-document,
    // where nothing is expanded.
    std::string Value(const std::string& variable, const std::string& value);
    // Set once a value was written where the shell would not take it as it
    // stands (it ends a quoted here-document early, loses tabs there, or
    // holds what would be expanded had the body been misread), or once a
    // script that has values in it holds a form this lexer does not follow
    // exactly, or that shells read differently.
    bool Spoiled() const { return m_state->spoiled || (m_state->unfollowed && m_state->valueWritten); }

private:
    struct State {
        bool spoiled = false;
        bool unfollowed = false;
        bool valueWritten = false;
    };
    struct Frame;
    struct HereDocument {
        std::string delimiter;
        bool quoted = false;     // nothing in the body is expanded
        bool stripTabs = false;  // "<<-"
        int commandId = 0;       // the command that has it
    };

    explicit ShellQuotingLexer(std::shared_ptr<State> state);

    void FeedChar(char c);
    bool RemovesLineContinuation() const;
    void FlushBackslash();
    void ReadChar(char c);
    void Step(char c);
    void StepCommand(char c);
    bool StepDelimiterWord(char c);
    void EndWord();
    void OpenBackquote();
    void FeedBackquote(char c);
    std::string Write(const std::string& variable, const std::string& value, bool& literal);
    std::string Reference(const std::string& variable, const std::string& value, bool& literal);
    void TrackWritten(const std::string& text, bool literal);
    bool EndsHereDocument();
    int DelimiterFrame(const std::string& line) const;
    void StartNextHereDocument();
    void Push(int kind);
    Frame& Top();

    std::vector<Frame> m_frames;
    // Delimiters read whose bodies start after the next line end.
    std::vector<HereDocument> m_pending;
    int m_lastFrameId = 0;
    bool m_escaped = false;  // a backslash that acts on the next character
    int m_dollar = 0;        // 1 after "$", 2 after "$("
    // A backslash that may start a line continuation, held until the next
    // character shows whether the shell takes both out.
    bool m_heldBackslash = false;
    std::string m_line;      // the current line as the shell reads it here
    bool m_lineHasValue = false;
    // A continuation was taken out after the line's first character: dash
    // then never reads the line as a delimiter.
    bool m_lineJoined = false;
    // The body of an open backquote, read again after its backslashes are
    // taken off: a lexer of its own.
    std::unique_ptr<ShellQuotingLexer> m_backquote;
    bool m_backquoteEscaped = false;
    bool m_backquoteInDouble = false;  // \" also stands for " inside it
    std::shared_ptr<State> m_state;
};
