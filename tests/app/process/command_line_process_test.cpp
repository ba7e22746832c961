// The program run the way a script on a server runs it: a command line of
// files, option words and a report, with and without a display.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/classic_pdf.h"
#include "tests/support/full_folder.h"
#include "tests/support/registered_metadex.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitStatus = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Starts a program with an argument vector in a folder; withDisplay keeps
// DISPLAY as the test has it, otherwise no display is named. The registry
// is the folder's own with the server registered (unless the registry is to
// stay as it is), or, when freshRegistry names one, that file as a new
// account has it (nothing registered). Its output goes to files named by
// tag, for FinishProgram.
pid_t StartProgram(const std::vector<std::string>& args, const std::string& folder, bool withDisplay,
                   const std::string& freshRegistry, bool registerMetadex, const std::string& tag) {
    const std::string outPath = folder + "/.stdout" + tag, errPath = folder + "/.stderr" + tag;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (!withDisplay) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        setenv("TALLYLEAF_REGISTRY", freshRegistry.empty() ? (folder + "/registry.reg").c_str() : freshRegistry.c_str(), 1);
        if (freshRegistry.empty() && registerMetadex && RegisterMetadexForTests() != 0) _exit(125);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

RunResult FinishProgram(pid_t pid, const std::string& folder, const std::string& tag) {
    const std::string outPath = folder + "/.stdout" + tag, errPath = folder + "/.stderr" + tag;
    RunResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    result.output = TempDir::ReadFile(outPath);
    result.errors = TempDir::ReadFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

RunResult RunProgram(const std::vector<std::string>& args, const std::string& folder, bool withDisplay,
                     const std::string& freshRegistry = std::string(), bool registerMetadex = true) {
    return FinishProgram(StartProgram(args, folder, withDisplay, freshRegistry, registerMetadex, ""), folder, "");
}

// The fields of one CSV line of the report (quotes doubled inside fields).
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

class CommandLineProcessTest : public ::testing::Test {
protected:
    // A folder of PDFs of the given page counts, made by qpdf from a sample;
    // returns their paths in name order, as a shell expands *.pdf.
    std::vector<std::string> MakePdfs(const std::map<std::string, int>& pages) {
        fs::create_directory(dir / "in");
        std::vector<std::string> paths;
        for (const auto& [name, count] : pages) {
            std::string range = "1";
            for (int i = 1; i < count; ++i) range += ",1";
            const std::string path = dir / ("in/" + name);
            EXPECT_EQ(RunProgram({"qpdf", "--empty", "--pages", std::string(TALLYLEAF_SAMPLES) + "/one-page.pdf",
                                  range, "--", path},
                                 dir.Path(), false)
                          .exitStatus,
                      0);
            paths.push_back(path);
        }
        return paths;
    }
    int QpdfPages(const std::string& path) {
        return std::atoi(RunProgram({"qpdf", "--show-npages", path}, dir.Path(), false).output.c_str());
    }

    TempDir dir;
};

TEST_F(CommandLineProcessTest, UnattendedCountReportMatchesQpdf) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 1}, {"b b.pdf", 7}, {"c.pdf", 3}, {"d.pdf", 300}});
    fs::create_directory(dir / "out");
    std::vector<std::string> args = {TALLYLEAF_BINARY};
    args.insert(args.end(), pdfs.begin(), pdfs.end());
    for (const char* word : {"-h", "-P", "-p", "-C", "-q"}) args.push_back(word);
    args[args.size() - 2] += dir / "out/report.csv";

    RunResult run = RunProgram(args, dir.Path(), false);
    // The exit status carries the last file's page count, low 8 bits.
    EXPECT_EQ(run.exitStatus, 300 & 0xFF) << run.errors;

    std::vector<std::string> lines = CrLfLines(TempDir::ReadFile(dir / "out/report.csv"));
    ASSERT_EQ(lines.size(), pdfs.size() + 2);
    long long sum = 0;
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        std::vector<std::string> fields = CsvFields(lines[i + 1]);
        ASSERT_EQ(fields.size(), 13u);
        EXPECT_EQ(fields[0], pdfs[i]);
        EXPECT_EQ(fields[4], std::to_string(QpdfPages(pdfs[i]))) << pdfs[i];
        EXPECT_EQ(fields[12], "OK");
        sum += QpdfPages(pdfs[i]);
    }
    EXPECT_EQ(CsvFields(lines.back())[4], std::to_string(sum));

    // A second -p recounts without waiting for anybody.
    RunResult again = RunProgram({TALLYLEAF_BINARY, pdfs[2], "-p", "-P", "-p", "-q"}, dir.Path(), false);
    EXPECT_EQ(again.exitStatus, 3);
    EXPECT_NE(again.errors.find("Previous page count has been run"), std::string::npos);
}

// The launcher hands the program the worker server it started through a
// variable; one set from outside, naming a process that is not the
// program's child, is neither taken nor signalled, through the launcher or
// straight to the program proper.
TEST_F(CommandLineProcessTest, AServerNamedFromOutsideIsNotTaken) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 3}});
    const std::string proper = (fs::path(TALLYLEAF_BINARY).parent_path() / "tallyleaf-main").string();
    for (const std::string& program : {std::string(TALLYLEAF_BINARY), proper}) {
        const pid_t bystander = fork();
        if (bystander == 0) {
            setpgid(0, 0);
            execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(bystander, 0);
        setpgid(bystander, bystander);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        setenv("TALLYLEAF_LAUNCHED_SERVER", (std::to_string(bystander) + " " + std::to_string(pair[0])).c_str(), 1);
        RunResult run = RunProgram({program, pdfs[0], "-p", "-Creport.csv", "-q"}, dir.Path(), false);
        unsetenv("TALLYLEAF_LAUNCHED_SERVER");
        EXPECT_EQ(run.exitStatus, 0) << program << run.errors;
        EXPECT_EQ(CsvFields(CrLfLines(TempDir::ReadFile(dir / "report.csv"))[1])[4], "3") << program;
        EXPECT_EQ(waitpid(bystander, nullptr, WNOHANG), 0) << program << ": the process named was ended";
        kill(bystander, SIGKILL);
        waitpid(bystander, nullptr, 0);
        close(pair[0]);
        close(pair[1]);
    }
}

TEST_F(CommandLineProcessTest, ExitCodeFollowsTheWordOrder) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}, {"b.pdf", 5}});
    EXPECT_EQ(RunProgram({TALLYLEAF_BINARY, pdfs[0], pdfs[1], "-P", "-p", "-q"}, dir.Path(), false).exitStatus, 5);
    // -P after the count has no effect on it.
    EXPECT_EQ(RunProgram({TALLYLEAF_BINARY, pdfs[0], pdfs[1], "-p", "-P", "-q"}, dir.Path(), false).exitStatus, 0);
}

// With -P a count whose last file failed ends with that file's negative
// result, of which the system keeps the low byte; the published page count
// holds the whole code, which tells it from a count of as many pages.
TEST_F(CommandLineProcessTest, ALastFileThatFailedEndsWithItsResultsLowByte) {
    std::vector<std::string> pdfs = MakePdfs({{"plain.pdf", 1}});
    ASSERT_EQ(RunProgram({"qpdf", "--encrypt", "user", "owner", "256", "--", pdfs[0], dir / "locked.pdf"}, dir.Path(),
                         false)
                  .exitStatus,
              0);
    // Poppler finds no page in it and the own reader cannot read it at all.
    std::string noPages = ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ 3 0 R ] /Count 0 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
    dir.Write("no-startxref.pdf", noPages.substr(0, noPages.find("startxref")));
    dir.Write("empty.pdf", "");
    struct Case {
        std::string file;
        int status;
        std::string rowStatus, published;
    } cases[] = {
        {dir / "missing.pdf", 255, "Read Error", "-1"},
        {dir / "no-startxref.pdf", 254, "Invalid", "-2"},
        {dir / "empty.pdf", 251, "Corrupt", "-5"},
        {dir / "locked.pdf", 157, "Encrypted", "-99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult run = RunProgram({TALLYLEAF_BINARY, pdfs[0], c.file, "-h", "-P", "-p", "-Creport.csv", "-q"},
                                   dir.Path(), false);
        EXPECT_EQ(run.exitStatus, c.status) << run.errors;
        std::vector<std::string> lines = CrLfLines(TempDir::ReadFile(dir / "report.csv"));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(CsvFields(lines[2])[12], c.rowStatus);
        EXPECT_NE(TempDir::ReadFile(dir / "environment.sh").find("export TLFPAGECOUNT='" + c.published + "'"),
                  std::string::npos);
    }
}

TEST_F(CommandLineProcessTest, SameRunWithAndWithoutDisplayWritesTheSameFiles) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to compare with";
    MakePdfs({{"a.pdf", 2}, {"b.pdf", 4}, {"c.pdf", 1}});
    std::map<bool, RunResult> runs;
    for (bool display : {false, true}) {
        const std::string out = display ? "with" : "without";
        fs::create_directory(dir / out);
        // The pattern reaches the program unexpanded: its own matcher reads it.
        runs[display] = RunProgram({TALLYLEAF_BINARY, "in/*.pdf", "-h", "-P", "-p", "-C" + out + "/report.csv",
                                    "-T" + out + "/report.txt", "-q"},
                                   dir.Path(), display);
    }
    EXPECT_EQ(runs[false].exitStatus, runs[true].exitStatus);
    // Three rows, with header and totals (the text report's after an empty line).
    for (auto [name, lines] : {std::pair<const char*, std::size_t>{"report.csv", 5}, {"report.txt", 6}}) {
        const std::string without = TempDir::ReadFile(dir / ("without/" + std::string(name)));
        EXPECT_EQ(CrLfLines(without).size(), lines) << name;
        EXPECT_EQ(without, TempDir::ReadFile(dir / ("with/" + std::string(name)))) << name;
    }
}

// With a display and -q anywhere in the words, nothing waits for a person:
// each message that would be a box goes to standard error and each question
// takes the unattended answer. The runs go side by side, each under a
// generous guard that only a box left waiting reaches.
TEST_F(CommandLineProcessTest, WithADisplayAQuitRunShowsNoBoxThatWaits) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}});
    dir.Write("notes.txt", "not a PDF");
    // A copy of the program with its windows but without the metadata
    // server beside it.
    fs::create_directory(dir / "bin");
    const std::string program = dir / "bin/tallyleaf";
    fs::copy_file(TALLYLEAF_BINARY, program);
    fs::copy_file(fs::path(TALLYLEAF_BINARY).parent_path() / "tallyleaf-main", dir / "bin/tallyleaf-main");
    fs::create_symlink(fs::path(TALLYLEAF_BINARY).parent_path() / "libtallyleaf_windows.so",
                       dir / "bin/libtallyleaf_windows.so");
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string told;
        std::string program = TALLYLEAF_BINARY;
    } cases[] = {
        {{pdfs[0], "-Cno/such/folder/r.csv", "-q"}, 74, "Can't write to no/such/folder/r.csv"},
        {{"missing.lst", "-q"}, 74, "Can't read list file.: missing.lst"},
        {{pdfs[0], "-P", "-p", "-p", "-q"}, 2, "Processing: Previous page count has been run"},
        {{pdfs[0], dir / "notes.txt", "-f", "-q"}, 0, "Tallyleaf: 1 file(s) removed from list."},
        {{pdfs[0], "-h", "-p", "-q"}, 69, "Class not registered", program},
    };
    std::vector<pid_t> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string folder = dir / ("run" + std::to_string(i));
        fs::create_directory(folder);
        std::vector<std::string> args = {"timeout", "-k", "10", "300", cases[i].program};
        args.insert(args.end(), cases[i].words.begin(), cases[i].words.end());
        const bool ownRegistry = cases[i].program == TALLYLEAF_BINARY;
        runs.push_back(StartProgram(args, folder, true, ownRegistry ? "" : folder + "/fresh.reg", true, ""));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string words;
        for (const std::string& word : cases[i].words) words += " " + word;
        SCOPED_TRACE(cases[i].program + words);
        RunResult run = FinishProgram(runs[i], dir / ("run" + std::to_string(i)), "");
        EXPECT_EQ(run.exitStatus, cases[i].status) << run.errors;  // 124: a box waited
        EXPECT_NE(run.errors.find(cases[i].told), std::string::npos) << run.errors;
    }
}

TEST_F(CommandLineProcessTest, WithoutDisplayTheRunEndsAfterTheLastWordWithSettingsSaved) {
    MakePdfs({{"a.pdf", 1}});
    RunResult run =
        RunProgram({TALLYLEAF_BINARY, "in/a.pdf", "-Cno/such/folder/r.csv", "-Tr.txt", "-t5"}, dir.Path(), false);
    EXPECT_EQ(run.exitStatus, 74);  // a report word failed: never a plain success
    EXPECT_NE(run.errors.find("Can't write to no/such/folder/r.csv"), std::string::npos);
    EXPECT_EQ(CrLfLines(TempDir::ReadFile(dir / "r.txt")).size(), 4u);
    // The exit path ran after the last word and kept the threshold.
    EXPECT_NE(TempDir::ReadFile(dir / "setup.ini").find("THRESHOLDWORDS;5"), std::string::npos);
}

// As scripts/run-sample.sh runs it without a display: the text report goes
// to standard output (here a file, which is written to, never replaced).
// Validation with a reader that cannot start says so once and counts on.
TEST_F(CommandLineProcessTest, TextReportOnStandardOutputAndAReaderThatCannotStart) {
    MakePdfs({{"a.pdf", 2}, {"b.pdf", 3}});
    TempDir::WriteFile(dir / "setup.ini", "VALIDATE\r\nACROBATPATH;/no/such/reader\r\n");
    RunResult run = RunProgram({TALLYLEAF_BINARY, "in/a.pdf", "in/b.pdf", "-p", "-T/dev/stdout"}, dir.Path(), false);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    std::vector<std::string> lines = CrLfLines(run.output);
    ASSERT_EQ(lines.size(), 5u) << run.output;  // header, two rows, an empty line, the total
    EXPECT_EQ(lines[1].substr(0, 18), "2         in/a.pdf");
    EXPECT_EQ(lines[2].substr(0, 18), "3         in/b.pdf");
    EXPECT_EQ(lines[4].substr(0, 2), "5 ");
    const std::string told = "The PDF reader program \"/no/such/reader\" could not be started";
    const std::size_t at = run.errors.find(told);
    EXPECT_NE(at, std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(told, at + 1), std::string::npos) << "once a run";
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".stdout.", 0), std::string::npos) << entry.path();
}

TEST_F(CommandLineProcessTest, AFreshAccountRegistersTheServerOnItsFirstRunWithAndWithoutDisplay) {
    // The last file's name holds a quote, as the shell passes 'quo"te.pdf'.
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}, {"quo\"te.pdf", 3}});
    const std::string library = fs::canonical(fs::path(TALLYLEAF_BINARY).parent_path() / "libmetadex.so");
    for (bool display : {false, true}) {
        if (display && !std::getenv("DISPLAY")) continue;
        SCOPED_TRACE(display ? "with display" : "without display");
        const std::string out = display ? "with" : "without";
        fs::create_directory(dir / out);
        // A missing file in an existing folder, and a folder not made yet.
        const std::string registry = dir / (display ? "with/config/tallyleaf/registry.reg" : "without/registry.reg");
        std::vector<std::string> args = {TALLYLEAF_BINARY};
        args.insert(args.end(), pdfs.begin(), pdfs.end());
        for (const std::string& word : {std::string("-h"), std::string("-P"), std::string("-p"),
                                        "-C" + dir / (out + "/report.csv"), std::string("-q")})
            args.push_back(word);

        RunResult run = RunProgram(args, dir.Path(), display, registry);
        EXPECT_EQ(run.exitStatus, 3) << run.errors;
        EXPECT_EQ(run.errors.find("Class not registered"), std::string::npos) << run.errors;
        std::vector<std::string> lines = CrLfLines(TempDir::ReadFile(dir / (out + "/report.csv")));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(CsvFields(lines[2])[0], pdfs[1]);
        EXPECT_EQ(CsvFields(lines[2])[4], "3");
        EXPECT_EQ(CsvFields(lines[2])[12], "OK");
        const std::string registered = TempDir::ReadFile(registry);
        EXPECT_NE(registered.find("{97D24184-7D5E-43B1-8A0C-2146D223C1FF}\\InprocServer32]\n@=\"" + library + "\""),
                  std::string::npos)
            << registered;
    }
}

TEST_F(CommandLineProcessTest, WithoutTheServerBesideTheProgramTheRunFailsNamingIt) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}});
    fs::create_directory(dir / "bin");
    const std::string program = dir / "bin/tallyleaf";
    fs::copy_file(TALLYLEAF_BINARY, program);
    fs::copy_file(fs::path(TALLYLEAF_BINARY).parent_path() / "tallyleaf-main", dir / "bin/tallyleaf-main");
    RunResult run = RunProgram({program, pdfs[0], "-h", "-P", "-p", "-Creport.csv", "-q"}, dir.Path(), false,
                               dir / "fresh.reg");
    EXPECT_EQ(run.exitStatus, 69);  // could not start
    EXPECT_NE(run.errors.find("Class not registered"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("cannot load " + dir / "bin/libmetadex.so: No such file or directory"), std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(dir / "report.csv"));
}

TEST_F(CommandLineProcessTest, AProgramMovedToAnotherFolderRegistersItsOwnServerAndGoesOn) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}});
    const std::string registry = dir / "moving.reg";
    const fs::path built = fs::path(TALLYLEAF_BINARY).parent_path();
    const std::string root = fs::canonical(dir.Path()).string();  // as the program finds its own folder
    const auto install = [&](const std::string& folder, bool withServer) {
        fs::create_directory(dir / folder);
        for (const char* name : {"tallyleaf", "tallyleaf-main", "tallyleaf-counter", "libhuewell.so", "libmetadex.so"})
            if (withServer || std::string(name) != "libmetadex.so") fs::copy_file(built / name, root + "/" + folder + "/" + name);
        return root + "/" + folder + "/tallyleaf";
    };
    const auto registered = [&](const std::string& folder) {
        return TempDir::ReadFile(registry).find("InprocServer32]\n@=\"" + root + "/" + folder + "/libmetadex.so" + "\"") !=
               std::string::npos;
    };
    ASSERT_EQ(RunProgram({install("first", true), pdfs[0], "-P", "-p", "-q"}, dir.Path(), false, registry).exitStatus, 2);
    ASSERT_TRUE(registered("first"));

    // Moved: programs started together from the new folder all count; one
    // of them registers its own server, and says so.
    fs::rename(root + "/first", root + "/moved");
    std::vector<pid_t> programs;
    for (int i = 0; i < 3; ++i)
        programs.push_back(StartProgram({root + "/moved/tallyleaf", pdfs[0], "-P", "-p", "-q"}, dir.Path(), false,
                                        registry, false, std::to_string(i)));
    std::string told;
    for (int i = 0; i < 3; ++i) {
        RunResult run = FinishProgram(programs[i], dir.Path(), std::to_string(i));
        EXPECT_EQ(run.exitStatus, 2) << run.errors;
        told += run.errors;
    }
    EXPECT_EQ(told, "Tallyleaf: The registered metadata server " + root + "/first/libmetadex.so" + " is gone; " +
                        root + "/moved/libmetadex.so" + " was registered in its place.\n");
    EXPECT_TRUE(registered("moved"));

    // Another copy whose server is there stays registered.
    RunResult run = RunProgram({install("other", true), pdfs[0], "-P", "-p", "-q"}, dir.Path(), false, registry);
    EXPECT_EQ(run.exitStatus, 2) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(registered("moved"));

    // Gone, with no server beside the program to take its place.
    fs::remove_all(root + "/moved");
    const std::string before = TempDir::ReadFile(registry);
    run = RunProgram({install("bare", false), pdfs[0], "-P", "-p", "-Creport.csv", "-q"}, dir.Path(), false, registry);
    EXPECT_EQ(run.exitStatus, 69);
    EXPECT_NE(run.errors.find("The registered metadata server " + root + "/moved/libmetadex.so" + " is gone, and there is no " +
                              root + "/bare/libmetadex.so" + " to register in its place. Put libmetadex.so beside the "
                              "program, or register one with comreg path/to/libmetadex.so."),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(dir / "report.csv"));
    EXPECT_EQ(TempDir::ReadFile(registry), before);
}

TEST_F(CommandLineProcessTest, SideReportsThatCannotBeWrittenFailTheRunAndKeepTheOldOnes) {
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}});
    full.Write("notext_report.txt", "old summary\r\n");
    full.Write("a.pdf_words_per_page_report.txt", "1,99\r\n");
    full.Fill();
    dir.Write("setup.ini", "COUNTWORDS\r\nWORDSREPORTSPATH;" + full.Path() + "\r\n");
    RunResult run = RunProgram({TALLYLEAF_BINARY, pdfs[0], "-h", "-P", "-p", "-q"}, dir.Path(), false);
    EXPECT_EQ(run.exitStatus, 74);
    EXPECT_NE(run.errors.find("Unable to open file: " + full.Path() + "/"), std::string::npos) << run.errors;
    EXPECT_EQ(TempDir::ReadFile(full / "notext_report.txt"), "old summary\r\n");
    EXPECT_EQ(TempDir::ReadFile(full / "a.pdf_words_per_page_report.txt"), "1,99\r\n");
}

TEST_F(CommandLineProcessTest, EnvironmentFileThatCannotBeWrittenFailsTheRun) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}});
    fs::create_directory(dir / "environment.sh");  // beside the registry, and no file
    RunResult run = RunProgram({TALLYLEAF_BINARY, pdfs[0], "-h", "-P", "-p", "-q"}, dir.Path(), false);
    EXPECT_EQ(run.exitStatus, 74);
    EXPECT_NE(run.errors.find("can't write " + (dir / "environment.sh")), std::string::npos) << run.errors;
    // The registry got the values all the same.
    EXPECT_NE(TempDir::ReadFile(dir / "registry.reg").find("\"TLFPAGECOUNT\"=\"2\""), std::string::npos);
}

TEST_F(CommandLineProcessTest, ARegistryOnAFullDiskIsToldOnceACountWithTheCause) {
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}, {"b.pdf", 3}, {"c.pdf", 1}});
    const std::string registry = full / "registry.reg";
    ASSERT_EQ(RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false, registry).exitStatus, 0);  // registers
    full.Fill();
    // The values are published for the first file and again for the last.
    RunResult run = RunProgram({TALLYLEAF_BINARY, pdfs[0], pdfs[1], pdfs[2], "-P", "-p", "-q"}, dir.Path(), false,
                               registry);
    EXPECT_EQ(run.exitStatus, 74);
    EXPECT_EQ(run.errors, "Tallyleaf: can't write " + full / "environment.sh" + ": No space left on device\n" +
                              "Tallyleaf: can't write " + registry + ": No space left on device\n");
}

// A registry folder that may not be written: remounted read-only for root
// (whom permissions do not stop), taken away by permissions otherwise.
class ReadOnlyRegistryFolder {
public:
    ReadOnlyRegistryFolder() {
        m_root = geteuid() == 0;
        m_ready = !m_root || mount("tmpfs", m_dir.Path().c_str(), "tmpfs", 0, "size=1m") == 0;
        m_mounted = m_root && m_ready;
    }
    ~ReadOnlyRegistryFolder() {
        if (m_mounted) umount2(m_dir.Path().c_str(), MNT_DETACH);
        if (!m_root) chmod(m_dir.Path().c_str(), 0755);
    }
    bool Ready() const { return m_ready; }
    std::string Registry() const { return m_dir / "registry.reg"; }
    // What the system says when a file there is to be written.
    const char* Reason() const { return m_root ? "Read-only file system" : "Permission denied"; }
    bool Seal() {
        if (m_root) return mount(nullptr, m_dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        return chmod(Registry().c_str(), 0444) == 0 && chmod(m_dir.Path().c_str(), 0555) == 0;
    }

private:
    TempDir m_dir;
    bool m_root = false, m_ready = false, m_mounted = false;
};

TEST_F(CommandLineProcessTest, AReadOnlyRegistryIsNamed) {
    ReadOnlyRegistryFolder folder;
    if (!folder.Ready()) GTEST_SKIP() << "running as root, and no file system could be mounted to make read-only";
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}, {"b.pdf", 3}});
    ASSERT_EQ(RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false, folder.Registry()).exitStatus, 0);
    ASSERT_TRUE(folder.Seal());
    RunResult run = RunProgram({TALLYLEAF_BINARY, pdfs[0], pdfs[1], "-P", "-p", "-q"}, dir.Path(), false,
                               folder.Registry());
    EXPECT_EQ(run.exitStatus, 74);
    EXPECT_EQ(run.errors, "Error - Set Value : Access is denied.\nTallyleaf: can't write " + folder.Registry() + ": " +
                              folder.Reason() + "\n");
}

TEST_F(CommandLineProcessTest, FirstStartsAtTheSameMomentAllRegisterAndRun) {
    // Each round four programs start together on a registry file of their
    // own that does not exist yet.
    constexpr int kRounds = 6, kPrograms = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string registry = dir / ("round" + std::to_string(round) + "/registry.reg");
        std::vector<pid_t> programs;
        for (int i = 0; i < kPrograms; ++i)
            programs.push_back(StartProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false, registry, false,
                                            std::to_string(i)));
        for (int i = 0; i < kPrograms; ++i) {
            RunResult run = FinishProgram(programs[i], dir.Path(), std::to_string(i));
            EXPECT_EQ(run.exitStatus, 0) << run.errors;
            EXPECT_EQ(run.errors, "");
        }
        EXPECT_NE(TempDir::ReadFile(registry).find("InprocServer32]"), std::string::npos);
    }
}

TEST_F(CommandLineProcessTest, ARegistryFolderThatCannotBeMadeIsNamed) {
    dir.Write("file", "");
    RunResult run = RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false, dir / "file/config/registry.reg");
    EXPECT_EQ(run.exitStatus, 69);
    EXPECT_NE(run.errors.find("the registry folder " + dir / "file/config" + " cannot be created: Not a directory"),
              std::string::npos)
        << run.errors;
}

TEST_F(CommandLineProcessTest, DamagedRegistryComesBackFromItsFlushedCopyOrStopsTheRun) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}, {"b.pdf", 3}});
    const std::string path = dir / "registry.reg", copy = path + ".flushed";
    const std::string fresh = dir / "fresh.reg";
    ASSERT_EQ(RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false, path).exitStatus, 0);  // registers
    // The user's update interval, then a count whose end flushes both.
    TempDir::WriteFile(path, TempDir::ReadFile(path) +
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark Software\\Tallyleaf]\n"
                                 "\"AdvCheckUpdate\"=\"30 days\"\n\n");
    ASSERT_EQ(RunProgram({TALLYLEAF_BINARY, pdfs[0], "-P", "-p", "-q"}, dir.Path(), false, path).exitStatus, 2);
    const std::string sound = TempDir::ReadFile(path);
    ASSERT_EQ(TempDir::ReadFile(copy), sound);
    const std::size_t inProgram = sound.find(".so\"");
    ASSERT_NE(inProgram, std::string::npos);

    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> copy;
        std::string line;
    } cases[] = {
        {"cut to nothing", "", sound, "(line 1:"},
        {"cut to half", sound.substr(0, sound.size() / 2), sound, "(line "},
        {"one byte of the header flipped, no copy", "X" + sound.substr(1), std::nullopt, "(line 1:"},
        {"cut inside a value, the copy too", sound.substr(0, inProgram), sound.substr(0, inProgram), "(line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::WriteFile(path, c.text);
        fs::remove(copy);
        if (c.copy) TempDir::WriteFile(copy, *c.copy);
        for (const fs::path& entry : fs::directory_iterator(dir.Path()))
            if (entry.filename().string().rfind("registry.reg.damaged-", 0) == 0) fs::remove(entry);
        RunResult run = RunProgram({TALLYLEAF_BINARY, pdfs[1], "-P", "-p", "-Creport.csv", "-q"}, dir.Path(), false,
                                   path);
        const std::size_t at = run.errors.find("put aside as ");
        if (c.copy == sound) {
            EXPECT_EQ(run.exitStatus, 3) << run.errors;
            EXPECT_NE(run.errors.find("The registry file " + path + " was damaged " + c.line), std::string::npos)
                << run.errors;
            if (c.text.empty()) {
                EXPECT_EQ(at, std::string::npos) << "an empty file is not worth keeping: " << run.errors;
            } else {
                ASSERT_NE(at, std::string::npos) << run.errors;
                const std::string aside = run.errors.substr(at + 13, run.errors.find(' ', at + 13) - at - 13);
                EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
                EXPECT_EQ(TempDir::ReadFile(aside), c.text);
            }
            const std::string now = TempDir::ReadFile(path);
            EXPECT_NE(now.find("InprocServer32]"), std::string::npos) << now;
            EXPECT_NE(now.find("\"AdvCheckUpdate\"=\"30 days\""), std::string::npos) << now;
            EXPECT_NE(now.find("\"TLFPAGECOUNT\"=\"3\""), std::string::npos) << now;
            EXPECT_TRUE(fs::exists(dir / "report.csv"));
        } else {
            EXPECT_EQ(run.exitStatus, 69);  // could not start
            EXPECT_NE(run.errors.find("The registry file " + path + " cannot be read " + c.line), std::string::npos)
                << run.errors;
            EXPECT_EQ(at, std::string::npos) << run.errors;
            EXPECT_FALSE(fs::exists(dir / "report.csv"));
            EXPECT_EQ(TempDir::ReadFile(path), c.text);
        }
        fs::remove(dir / "report.csv");
    }
}

}  // namespace

namespace {

TEST_F(CommandLineProcessTest, AnEnvironmentFileACrashDamagedIsMendedFromTheRegistryAtStart) {
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}});
    ASSERT_EQ(RunProgram({TALLYLEAF_BINARY, pdfs[0], "-P", "-p", "-q"}, dir.Path(), false).exitStatus, 2);
    const std::string environment = dir / "environment.sh";
    const std::string whole = TempDir::ReadFile(environment);
    ASSERT_NE(whole.find("export TLFPAGECOUNT='2'"), std::string::npos) << whole;
    const struct {
        const char* what;
        std::optional<std::string> text;
    } cases[] = {
        {"empty", std::string()},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"an older count's", std::string("export TLFPAGECOUNT='7'\n")},
        {"gone", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(environment);
        if (c.text) TempDir::WriteFile(environment, *c.text);
        RunResult run = RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(TempDir::ReadFile(environment), whole);
    }
}

TEST_F(CommandLineProcessTest, RegistryTroublesAreToldByName) {
    // A registry path that is a folder.
    const std::string folder = dir / "folder.reg";
    fs::create_directory(folder);
    RunResult run = RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false, folder);
    EXPECT_EQ(run.exitStatus, 69);
    EXPECT_NE(run.errors.find("The registry file " + folder + " is a folder, not a file."), std::string::npos)
        << run.errors;

    // A flushed copy that cannot be replaced: the count is told so, and
    // counts on.
    std::vector<std::string> pdfs = MakePdfs({{"a.pdf", 2}});
    const std::string copy = dir / "registry.reg.flushed";
    ASSERT_EQ(RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false).exitStatus, 0);
    fs::remove(copy);
    fs::create_directory(copy);
    run = RunProgram({TALLYLEAF_BINARY, pdfs[0], "-P", "-p", "-q"}, dir.Path(), false);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.errors.find("can't write " + copy + ": Is a directory"), std::string::npos) << run.errors;
    fs::remove(copy);

    // A damaged registry whose copy cannot be put in its place for want of
    // space: that is what is said, not that the file should be removed.
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    const std::string sound = TempDir::ReadFile(dir / "registry.reg");
    const std::string path = full.Write("registry.reg", sound.substr(0, sound.size() / 2));
    full.Write("registry.reg.flushed", sound);
    full.Fill();
    run = RunProgram({TALLYLEAF_BINARY, "-q"}, dir.Path(), false, path);
    EXPECT_EQ(run.exitStatus, 69);
    EXPECT_NE(run.errors.find("could not be replaced by its copy as last flushed to disk on "), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("No space left on device"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("mend or remove"), std::string::npos) << run.errors;
    EXPECT_EQ(TempDir::ReadFile(path), sound.substr(0, sound.size() / 2));
}

}  // namespace
