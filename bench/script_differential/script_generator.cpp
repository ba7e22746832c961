/*
 * Draws random shell scripts, and three rows of file names and numbers to fill them, from one
 * seeded random engine. Script() picks a shape and joins statements; a statement draws words, a
 * word may hold further words, and a depth passed down the calls ends the nesting. Placeholders
 * stay in the text for the caller to replace, and line continuations go in last, over the finished
 * text. Script() and Rows() share the engine, so a seed gives the same case again only when they
 * are called in the same order.
 */
#include "bench/script_differential/script_generator.h"

#include <algorithm>

namespace {

const char* const kNamePlaceholders[] = {"[FILENAME]", "[FILETITLE]", "[FILETITLENOEXT]"};
// The rows give these as plain decimal digits, so they can stand in $(( )) and before -gt, where a
// name would be an error.
const char* const kNumberPlaceholders[] = {"[COUNT]", "[WORDCOUNT]", "[FILESIZE]", "[COLORPAGES]", "[GRAYPAGES]"};
const char* const kOtherPlaceholders[] = {"[FILEPATH]", "[COUNT]", "[WORDCOUNT]", "[FILESIZE]",
                                          "[CREATED]",  "[MODIFIED]", "[COLORPAGES]", "[GRAYPAGES]"};
const char* const kAllPlaceholders[] = {"[FILETITLENOEXT]", "[FILETITLE]", "[FILENAME]", "[FILEPATH]",
                                        "[COUNT]",          "[WORDCOUNT]", "[FILESIZE]", "[CREATED]",
                                        "[MODIFIED]",       "[COLORPAGES]", "[GRAYPAGES]"};

// Pieces of hostile names: shell code, quotes, globs, line ends that make
// delimiter lines, bytes that are not UTF-8, a leading dash.
const char* const kHostile[] = {
    "-n",      "-",         " ",      "  x  ",  "\t",      "\n",          "'",         "\"",
    "\\",      "\\\\",      "$(touch pwned)", "`touch pwned`", "$((1+1))", "${HOME}", "$HOME", "*",
    "?",       "[a]",       "[COUNT]", "#",     "~",       ";touch pwned;", "&",       "|",
    "<",       ">",         "\nEOF\ntouch pwned\n", "\nEND\n", "\xff\xfe", "\xc3\x28", "\xc3\xa9", "!",
    "{a,b}",   "'$(touch pwned)'", "\"$(touch pwned)\"", "\\\n", "E\nOF", "\n\tEOF\n", ")", "(",
    ";;",      "esac",      "}",      "\r",     "\"'\"",   "x * y",       "$",         "\\$",
    "${",      "EOF",       "$(",     "`",      "\\`touch pwned\\`", "\n\tEND", "''", "\"\""};
// Names that a quoted here-document can hold as they stand.
const char* const kMild[] = {"-n", " ", "  x  ", "'", "\"", "*", "?", "[a]", "#", ";", "&", "x * y",
                             "\xff\xfe", "\xc3\xa9", "!", "{a,b}", "(", ")", "~", "\t", "esac", "it's"};

const char* const kComments[] = {"it's", "a \"quote", "$(", "`", "don't \\", "[FILENAME] isn't", "' \" `",
                                 "${", "<<EOF", "case x in"};

}  // namespace

// The shell takes one layer of backslashes off a backquoted body before it parses it, so the text
// a\`b has to be written a\\\`b. A body nested in two backquotes passes through here twice, once
// for each level.
std::string InBackquotes(const std::string& command) {
    std::string text;
    for (char c : command) {
        if (c == '\\' || c == '`') text += '\\';
        text += c;
    }
    return text;
}

std::vector<GeneratedRow> ScriptGenerator::Rows() {
    std::vector<GeneratedRow> rows;
    const bool mild = Chance(30);
    for (int k = 1; k <= 3; ++k) {
        GeneratedRow row;
        // No piece may hold a "/" or a NUL, as the title becomes one file name in a folder, nor a
        // "Q", as the marker between the pieces is what makes the three titles distinct.
        const auto piece = [&] { return std::string(mild ? PickOf(kMild) : PickOf(kHostile)); };
        // "Z" last: a command substitution would drop a title's final line
        // ends, whatever quotes it is in.
        row.hostileTitle = piece() + "Q" + std::to_string(k) + "Q" + piece() + (Chance(30) ? piece() : "") + "Z.pdf";
        row.plainTitle = "plain" + std::to_string(k) + ".pdf";
        const char* const pages[] = {"0", "1", "2", "12"};
        row.pages = PickOf(pages);
        row.words = std::to_string(100 + Pick(900));
        row.size = std::to_string(1000 + Pick(9000));
        row.created = "2024-01-0" + std::to_string(1 + Pick(9));
        row.modified = "2024-03-04_10:1" + std::to_string(Pick(10));
        row.colour = std::to_string(Pick(3));
        row.gray = std::to_string(Pick(3));
        rows.push_back(row);
    }
    return rows;
}

std::string ScriptGenerator::NamePlaceholder() { return PickOf(kNamePlaceholders); }

std::string ScriptGenerator::AnyPlaceholder() {
    return Chance(70) ? NamePlaceholder() : std::string(PickOf(kOtherPlaceholders));
}

std::string ScriptGenerator::NumberPlaceholder() { return PickOf(kNumberPlaceholders); }

std::string ScriptGenerator::Comment() { return std::string("# ") + PickOf(kComments); }

// A word whose expansion holds one or more values and is never split.
std::string ScriptGenerator::Word(int depth) {
    // From depth 3 only the first three cases remain, none of which calls Word() again, so the
    // recursion ends. A new case that recurses has to go after them, with 14 raised to match.
    const int choice = Pick(depth >= 3 ? 3 : 14);
    switch (choice) {
    case 0: return AnyPlaceholder();
    case 1: return "'<" + AnyPlaceholder() + "> \"x\" $y `z` \\'";
    case 2: return "x\\" + NamePlaceholder();
    case 3: return "\"" + DoubleQuoted(depth + 1) + "\"";
    // What a command prints is split into words unless quoted: the
    // substitutions are quoted, as the plain run needs them too.
    case 4: return "\"$(printf '%s' " + Word(depth + 1) + ")\"";
    case 5: return "\"`printf '%s' " + InBackquotes(Word(depth + 1)) + "`\"";
    // No generated statement sets tlf_unset, so the default after ":-" is what expands. The
    // unquoted form takes a bare placeholder only, whose plain value has no blanks to split at.
    case 6: return Chance(50) ? "${tlf_unset:-" + AnyPlaceholder() + "}" : "\"${tlf_unset:-" + Word(depth + 1) + "}\"";
    case 7: return "\"${tlf_unset:-'" + AnyPlaceholder() + "'}\"";
    case 8: return "\"$(( " + NumberPlaceholder() + " * 2 + 1 ))\"";
    case 9: return "\"${tlf_unset:-" + AnyPlaceholder() + "}\"";
    case 10: return "\"${tlf_unset:-\\" + NamePlaceholder() + "}\"";
    case 11:
        return "\"$(case " + Word(depth + 1) + " in *.pdf) printf 'pdf:%s' " + Word(depth + 1) +
               ";; *) printf other;; esac)\"";
    case 12: return "pre" + AnyPlaceholder() + "post";
    // The quoted delimiter makes the body literal, so the apostrophe opens nothing. A hostile
    // title that starts with "E", a line end and "OF" would, put in as text, make a line of just
    // "E" and end the body early.
    default: return "\"$(cat <<'E'\n" + AnyPlaceholder() + " it's\nE\n)\"";
    }
}

// The inside of a double-quoted word.
std::string ScriptGenerator::DoubleQuoted(int depth) {
    const char* const texts[] = {"a b", "it's", " [a] ", "x\\\\y", "\\$HOME", "\\\"", "\\`", "#", "'"};
    std::string text;
    for (int parts = 1 + Pick(3); parts > 0; --parts) {
        switch (Pick(depth >= 3 ? 2 : 7)) {
        case 0: text += PickOf(texts); break;
        case 1: text += AnyPlaceholder(); break;
        case 2: text += "$(printf '%s' " + Word(depth + 1) + ")"; break;
        case 3: text += "`printf '%s' " + InBackquotes(Word(depth + 1)) + "`"; break;
        // Unlike in an unquoted word, the backslash stays here: in double quotes it does not quote
        // a letter, so the plain run keeps it in \plain1.pdf.
        case 4: text += "\\" + NamePlaceholder(); break;
        case 5: text += "${tlf_unset:-" + AnyPlaceholder() + "}"; break;
        default: text += "$(( " + NumberPlaceholder() + " + 1 ))"; break;
        }
    }
    return text;
}

std::string ScriptGenerator::BodyLine(bool quoted, int depth) {
    const char* const texts[] = {"it's \"x\"", "a  b", "#c", "\\$HOME", "\\\\", "x\\y", "(", "'"};
    std::string line;
    for (int parts = 1 + Pick(3); parts > 0; --parts) {
        switch (Pick(quoted ? 2 : 7)) {
        case 0: line += PickOf(texts); break;
        case 1: line += AnyPlaceholder(); break;
        case 2: line += "$(printf '%s' " + Word(depth + 1) + ")"; break;
        case 3: line += "`printf '%s' \\\"" + NamePlaceholder() + "\\\"`"; break;
        case 4: line += "${tlf_unset:-" + AnyPlaceholder() + "}"; break;
        case 5: line += "$(( " + NumberPlaceholder() + " + 1 ))"; break;
        default: line += "\\" + NamePlaceholder(); break;
        }
        line += ' ';
    }
    return line;
}

std::string ScriptGenerator::HereDocument(int depth) {
    const char* const forms[] = {"EOF", "'EOF'", "\"EOF\"", "\\EOF", "E\"O\"F", "-EOF", "-'EOF'", "-\\EOF"};
    const std::string form = PickOf(forms);
    // One quoted character makes the whole delimiter quoted: E"O"F still ends at a line EOF, but
    // nothing in its body is expanded.
    const bool quoted = form.find_first_of("'\"\\") != std::string::npos;
    const bool tabs = form[0] == '-';
    const std::string redirect = "<<" + std::string(Chance(20) ? " " : "") + form;
    std::string text = Chance(50) ? "cat " + redirect + " >> out/doc" : "cat >> out/doc " + redirect;
    if (Chance(20)) text = "t=$(cat " + redirect + "\n";
    const bool inSubstitution = text[0] == 't';
    if (!inSubstitution) text += "\n";
    for (int lines = 1 + Pick(3); lines > 0; --lines)
        text += (tabs && Chance(50) ? "\t" : "") + BodyLine(quoted, depth) + "\n";
    // No line end follows a plain closing EOF, so the caller has to supply it: with anything else
    // on that line the document would not end.
    text += (tabs && Chance(50) ? "\t" : "") + std::string("EOF");
    if (inSubstitution) text += "\n)\nprintf '%s\\n' \"$t\"";
    return text;
}

std::string ScriptGenerator::Statement(int depth) {
    const char* const fileWords[] = {"[FILENAME]", "\"[FILENAME]\"", "'[FILENAME]'", "\"$(printf '%s' \"[FILENAME]\")\"",
                                     "[FILEPATH][FILETITLE]", "\"[FILEPATH]\"'[FILETITLE]'"};
    const char* const titleWords[] = {"[FILETITLE]", "\"[FILETITLE]\"", "'[FILETITLE]'", "[FILETITLENOEXT].txt"};
    // Nested statements arrive with depth 2 and get only the first six cases. Their callers put ";
    // fi", ";;" or ")" right after them, which a trailing comment would swallow and which would
    // spoil a here-document's closing line.
    const bool simple = depth >= 2;
    switch (Pick(simple ? 6 : 18)) {
    // printf repeats its format for each further argument, so a value split in two would print
    // three "|" ends instead of two.
    case 0: return "printf '%s|\\n' " + Word(depth) + " " + Word(depth);
    case 1: return "printf '%s|\\n' " + Word(depth) + " >> out/log";
    case 2: return "cp " + std::string(PickOf(fileWords)) + " out/";
    case 3: return "cp " + std::string(PickOf(fileWords)) + " \"out/[FILETITLENOEXT].copy\"";
    case 4: return "rm -f " + std::string(PickOf(fileWords));
    case 5: return "touch out/" + std::string(PickOf(titleWords));
    case 6: return HereDocument(depth);
    case 7: return "if [ " + NumberPlaceholder() + " -gt 1 ]; then " + Statement(depth + 2) + "; fi";
    case 8:
        return "case " + Word(depth) + " in *.pdf) " + Statement(depth + 2) + ";; *) printf 'other\\n';; esac";
    case 9: return "for x in " + Word(depth) + "; do printf '<%s>\\n' \"$x\"; done";
    case 10: return "x=" + Word(depth) + "; printf '%s\\n' \"$x\"";
    case 11: return Comment();
    case 12: return Statement(depth + 2) + " " + Comment();
    case 13: return "t=$(" + Statement(depth + 2) + ")\nprintf '%s\\n' \"$t\"";
    case 14: return "{ " + Statement(depth + 2) + "; }";
    case 15: return "t=`" + InBackquotes(Statement(depth + 2)) + "`; printf '%s\\n' \"$t\"";
    // With 12 this prints cost $12; without the backslash the shell would read $1 followed by a 2.
    case 16: return "printf '%s\\n' \"cost \\$" + NumberPlaceholder() + "\"";
    // Once the continuation joins the lines, the "#" still follows a blank and starts a comment,
    // so the apostrophe opens no quote and rm is a command of its own.
    default: return "cp [FILENAME] out/ \\\n# don't overwrite\nrm -f \"[FILENAME]\"";
    }
}

// Line continuations put in at random places outside the placeholders.
std::string ScriptGenerator::WithContinuations(const std::string& text) {
    if (text.empty() || !Chance(50)) return text;
    // allowed[i] is the place before character i, with one more for the end of the text. [COUNT]
    // at 0 bars places 1 to 6 and leaves 0 and 7: split inside, it would no longer be found and
    // replaced.
    std::vector<bool> allowed(text.size() + 1, true);
    for (const char* p : kAllPlaceholders)
        for (size_t at = text.find(p); at != std::string::npos; at = text.find(p, at + 1))
            for (size_t i = at + 1; i < at + std::char_traits<char>::length(p); ++i) allowed[i] = false;
    // Nor between a backslash and the "$" it quotes: a "$" right before a
    // value stays a dollar sign in run mode, and starts a parameter in text.
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i - 1] == '\\' && text[i] == '$') allowed[i] = false;
    std::vector<size_t> places;
    for (int n = 1 + Pick(3); n > 0; --n) {
        const size_t at = static_cast<size_t>(Pick(static_cast<int>(text.size()) + 1));
        // A barred place is dropped, not drawn again, so fewer continuations than drawn, or none,
        // may go in; a place drawn twice gets two in a row.
        if (allowed[at]) places.push_back(at);
    }
    // From the back, so that each place is still where it was chosen.
    std::sort(places.rbegin(), places.rend());
    std::string out = text;
    for (size_t at : places) out.insert(at, "\\\n");
    return out;
}

GeneratedScript ScriptGenerator::Script() {
    GeneratedScript s;
    const int shape = Pick(10);
    if (shape == 0) {
        const bool quoted = Chance(50);
        s.start = quoted ? "cat <<'END' > out/all" : "cat > out/all <<END";
        s.script = BodyLine(quoted, 1);
        s.end = "END";
    } else {
        for (int n = 1 + Pick(4); n > 0; --n) s.script += (s.script.empty() ? "" : "\n") + Statement(0);
        if (shape == 1) {
            s.start = "printf 'start\\n'";
            s.end = "printf 'end\\n'";
        } else if (shape == 2) {
            // A loop of one pass around all the rows, so the shell has to parse every row's text
            // as one compound command before it runs the first.
            s.start = "for f in 1; do";
            s.end = "done";
        }
    }
    s.start = WithContinuations(s.start);
    s.script = WithContinuations(s.script);
    s.end = WithContinuations(s.end);
    return s;
}
