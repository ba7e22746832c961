// Cases of the counting bench on what starting a count costs, each against
// its peer in the same run, repeated in turns (program, peer, program, ...)
// and compared by their medians:
//  - one manual of 2,415 pages, pages: the program against pdfinfo on it;
//  - 36 manuals of 100 to 2,415 pages, pages: against Poppler's loop on one
//    core, in wall time and in CPU time (the program's and its workers');
//    beside it, the best the loop itself gives shared out among forked
//    processes (no target: what this machine allows processes);
//  - the folders' files, pages: CPU time against the loop's;
//  - 10,000 small files (links to the folders' files of one to four
//    pages): wall time against the loop on one core.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct StartupBench {
    struct Timing {
        double wall = 0;  // seconds
        double cpu = 0;   // user and system seconds, the processes it waited for included
        bool ok = true;
    };
    // The program's command line in its folder, without a display.
    std::function<Timing(const std::vector<std::string>& words)> program;
    std::string folder;  // the program's
    // Poppler's open-and-count loop over the files in one process on one core.
    std::function<Timing(const std::vector<std::string>& files)> popplerLoop;
    // That loop shared out among forked copies of a process with Poppler
    // loaded: the most that processes side by side give here.
    std::function<Timing(const std::vector<std::string>& files, int processes)> popplerLoopForked;
    // Another program (pdfinfo).
    std::function<Timing(const std::vector<std::string>& args)> tool;
    // Writes the 36 manuals into the folder.
    std::function<std::vector<std::string>(const std::string& folder)> writeManuals;
    // n links in the folder to the files of one to four pages among these.
    std::function<std::vector<std::string>(const std::vector<std::string>& files, const std::string& folder,
                                           size_t n)>
        smallFileLinks;
    // One line of the bench, with its verdict.
    std::function<void(const char* what, const std::string& measured, const char* target, bool met, bool ok)> line;
};

void StartupCases(const StartupBench& bench, const std::vector<std::string>& corpus, int repeats);
