// Follows a script the way /bin/sh reads it (comments, backslashes, quotes,
// $(...), backquotes, ${...}, $((...)), here-documents), far enough to know
// at each point how a value has to be written there for the shell to take
// exactly that value and never run any of it.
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
    // stands (it ends a quoted here-document early, or loses tabs there),
    // or the script's here-documents are read differently by different
    // shells.
    bool Spoiled() const { return *m_spoiled; }

private:
    struct Frame;
    struct HereDocument {
        std::string delimiter;
        bool quoted = false;     // nothing in the body is expanded
        bool stripTabs = false;  // "<<-"
        int commandId = 0;       // the command that has it
    };

    explicit ShellQuotingLexer(std::shared_ptr<bool> spoiled);

    void FeedChar(char c);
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
    std::string m_line;      // the current line as the shell reads it here
    bool m_lineHasValue = false;
    // The body of an open backquote, read again after its backslashes are
    // taken off: a lexer of its own.
    std::unique_ptr<ShellQuotingLexer> m_backquote;
    bool m_backquoteEscaped = false;
    bool m_backquoteInDouble = false;  // \" also stands for " inside it
    std::shared_ptr<bool> m_spoiled;
};
