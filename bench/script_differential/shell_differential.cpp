/*
 * Runs one generated script twice under /bin/sh and reports where the runs part. The hostile side
 * goes through ScriptExpander: start text, each row, end text, then its variables, which are put
 * in front; a refusal ends the comparison before any folder is made. The plain side is simple text
 * replacement. Both scripts run one after the other in folders of like layout, and the hostile
 * run's output and files are mapped back to the plain names before exit status, output and file
 * trees are compared.
 */
#include "bench/script_differential/shell_differential.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "app/core/script/script_engine.h"

namespace fs = std::filesystem;

namespace {

// Values() returns its strings in this order and AsText() pairs the two by index, so a placeholder
// added here needs its value there, or values[p] reads past the end.
const char* const kPlaceholders[] = {"[FILETITLENOEXT]", "[FILETITLE]", "[FILENAME]", "[FILEPATH]",
                                     "[COUNT]",          "[WORDCOUNT]", "[FILESIZE]", "[CREATED]",
                                     "[MODIFIED]",       "[COLORPAGES]", "[GRAYPAGES]"};

std::string NoExt(const std::string& title) { return ScriptExpander::FileTitleNoExt(title); }

// The placeholder values of a row, in the order of kPlaceholders.
std::vector<std::string> Values(const GeneratedRow& row, const std::string& title) {
    return {NoExt(title), title, "in/" + title, "in/", row.pages, row.words,
            row.size,     row.created, row.modified, row.colour, row.gray};
}

// The script as the plain run has it: placeholders put in as text.
std::string AsText(const std::string& script, const std::vector<std::string>& values) {
    // One pass from left to right: a value put in is not searched again, and a bracket that starts
    // no placeholder is copied as it is. With [COUNT] as 12, "[a][COUNT]" gives "[a]12".
    std::string out;
    for (size_t i = 0; i < script.size();) {
        bool matched = false;
        for (size_t p = 0; p < std::size(kPlaceholders) && !matched; ++p)
            if (script.compare(i, std::char_traits<char>::length(kPlaceholders[p]), kPlaceholders[p]) == 0) {
                out += values[p];
                i += std::char_traits<char>::length(kPlaceholders[p]);
                matched = true;
            }
        if (!matched) out += script[i++];
    }
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A folder with the rows' files in in/ and an empty out/.
void Prepare(const fs::path& dir, const std::vector<std::string>& titles) {
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    // The contents carry the row's number, the same in both folders, so a copy of the wrong row's
    // file shows up as a difference.
    for (size_t k = 0; k < titles.size(); ++k) WriteAll(dir / "in" / titles[k], "content " + std::to_string(k) + "\n");
}

// /bin/sh on the folder's script, in the folder, with no input; its output
// goes to the files given. The exit status, or 1000 + signal.
int RunShell(const fs::path& dir, const fs::path& out, const fs::path& err) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        // Opened after the chdir, so out and err must be absolute paths; relative ones would be
        // looked up inside the script's folder.
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit, not exit: the child holds a copy of the parent's unflushed stdio buffers, and
        // exit would write them a second time.
        if (in < 0 || o < 0 || e < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        alarm(20);  // a script that hangs is ended, and differs
        execl("/bin/sh", "sh", "Tallyleaf.sh", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // An exit status is at most 255, so 1000 and up can only mean a signal. The alarm stays set
    // across execl, and ending the shell with signal 14 gives 1014.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Every file and folder under dir but the script, with its contents.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        // The two scripts differ by design, so this file would be reported every time.
        if (name == "Tallyleaf.sh") continue;
        tree[name] = entry.is_directory() ? "<folder>" : ReadAll(entry.path());
    }
    return tree;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty text is found at every place, so the loop below would not end.
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string Visible(const std::string& text) {
    std::string out;
    char buffer[8];
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

DifferentialResult RunDifferential(const GeneratedScript& script, const std::vector<GeneratedRow>& rows,
                                   const fs::path& work) {
    DifferentialResult result;
    std::vector<std::string> hostile, plain;
    for (const GeneratedRow& row : rows) {
        hostile.push_back(row.hostileTitle);
        plain.push_back(row.plainTitle);
    }

    // Run mode, as the Scripting dialog's Run button writes it.
    ScriptExpander expander(script.script, ScriptMode::Run);
    std::string body = expander.FixedText(script.start);
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::vector<std::string> v = Values(rows[k], hostile[k]);
        ScriptRowValues row;
        // Only the path carries the title to the expander. v[2] is the [FILENAME] value, so this
        // index depends on the order in Values().
        row.path = v[2];
        row.pages = rows[k].pages;
        row.words = rows[k].words;
        row.fileSize = rows[k].size;
        row.created = rows[k].created;
        row.modified = rows[k].modified;
        row.colourPages = rows[k].colour;
        row.grayPages = rows[k].gray;
        expander.ExpandRow(row, body);
    }
    body += expander.FixedText(script.end);
    if (!expander.RefusedRow().empty()) {
        result.outcome = DifferentialResult::Refused;
        result.detail = "--- script:\n" + Visible(script.start) + "\n|\n" + Visible(script.script) + "\n|\n" +
                        Visible(script.end) + "\n--- refused for:\n" + Visible(expander.RefusedRow());
        return result;
    }

    // The same script with the plain names put in as text.
    std::string text = script.start.empty() ? "" : script.start + "\n";
    // Each row's copy ends in a line end, which closes a trailing comment or a here-document
    // before the next row's text begins.
    for (size_t k = 0; k < rows.size(); ++k) text += AsText(script.script, Values(rows[k], plain[k])) + "\n";
    if (!script.end.empty()) text += script.end + "\n";

    const fs::path h = work / "hostile", p = work / "plain";
    Prepare(h, hostile);
    Prepare(p, plain);
    WriteAll(h / "Tallyleaf.sh", expander.Variables() + body);
    WriteAll(p / "Tallyleaf.sh", text);
    // The output files lie beside the two folders, not in them, so Tree() does not list them as
    // files of a run.
    const int hostileStatus = RunShell(h, work / "hostile.out", work / "hostile.err");
    const int plainStatus = RunShell(p, work / "plain.out", work / "plain.err");

    // The hostile run's names, in what it wrote and in its files' names,
    // taken back to the plain ones.
    const auto toPlain = [&](std::string s) {
        // The second pass is for names made from [FILETITLENOEXT]: out/-nQ1Q#Z.copy holds no full
        // title and becomes out/plain1.copy. The Q<n>Q marker keeps one title from being part of
        // another row's, so the order of the rows does not matter.
        for (size_t k = 0; k < rows.size(); ++k) s = ReplaceAll(s, hostile[k], plain[k]);
        for (size_t k = 0; k < rows.size(); ++k) s = ReplaceAll(s, NoExt(hostile[k]), NoExt(plain[k]));
        return s;
    };
    std::ostringstream differences;
    if (hostileStatus != plainStatus)
        differences << "exit status " << hostileStatus << " against " << plainStatus << "\n";
    // Standard error is not compared; it is only added to the detail when something else differs.
    const std::string hostileOut = toPlain(ReadAll(work / "hostile.out")), plainOut = ReadAll(work / "plain.out");
    if (hostileOut != plainOut)
        differences << "output:\n" << Visible(hostileOut) << "\nagainst:\n" << Visible(plainOut) << "\n";
    std::map<std::string, std::string> hostileTree;
    for (const auto& [name, contents] : Tree(h)) {
        // The whole last part of the path is compared, on the name as it stands before toPlain(),
        // so a title that merely contains "touch pwned" is not taken for the file.
        if (fs::path(name).filename() == "pwned") differences << "a name ran as a command: " << name << " exists\n";
        hostileTree[toPlain(name)] = toPlain(contents);
    }
    const std::map<std::string, std::string> plainTree = Tree(p);
    for (const auto& [name, contents] : hostileTree) {
        const auto other = plainTree.find(name);
        if (other == plainTree.end())
            differences << "only the hostile run has " << Visible(name) << "\n";
        else if (other->second != contents)
            differences << Visible(name) << " differs:\n" << Visible(contents) << "\nagainst:\n"
                        << Visible(other->second) << "\n";
    }
    for (const auto& entry : plainTree)
        if (!hostileTree.count(entry.first)) differences << "only the plain run has " << Visible(entry.first) << "\n";

    // Nothing noted leaves the outcome at its default, Same, with an empty detail.
    if (!differences.str().empty()) {
        std::ostringstream detail;
        detail << differences.str() << "--- start text:\n" << Visible(script.start) << "\n--- script:\n"
               << Visible(script.script) << "\n--- end text:\n" << Visible(script.end) << "\n--- names:\n";
        for (const std::string& name : hostile) detail << Visible(name) << "\n";
        detail << "--- written script:\n" << Visible(expander.Variables() + body) << "\n--- hostile errors:\n"
               << Visible(ReadAll(work / "hostile.err")) << "\n--- plain errors:\n"
               << Visible(ReadAll(work / "plain.err")) << "\n";
        result.outcome = DifferentialResult::Differs;
        result.detail = detail.str();
    }
    return result;
}
