#include "bench/counting/startup_cases.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "bench/counting/report_lines.h"
#include "tests/support/temp_dir.h"

namespace {

using Timing = StartupBench::Timing;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
    double wall = 0, cpu = 0;
    bool ok = true;
};

// The program and its peer in turns, so that a machine whose speed drifts
// slows both alike; one warm-up round first.
void InTurns(int repeats, const std::function<Timing()>& mine, const std::function<Timing()>& peer, Medians& m,
             Medians& p) {
    mine();
    peer();
    std::vector<double> mw, mc, pw, pc;
    for (int i = 0; i < repeats; ++i) {
        const Timing a = mine();
        const Timing b = peer();
        m.ok = m.ok && a.ok;
        p.ok = p.ok && b.ok;
        mw.push_back(a.wall);
        mc.push_back(a.cpu);
        pw.push_back(b.wall);
        pc.push_back(b.cpu);
    }
    m.wall = Median(mw);
    m.cpu = Median(mc);
    p.wall = Median(pw);
    p.cpu = Median(pc);
}

std::string Format(const char* format, double a, double b, double c) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// A count of pages of the files (named on the command line, or from a list
// file when many), that checks that every row was reported. Its settings
// are those the program left the run before (the first run of the case
// writes them), as in the folder of a user who counts again: a file emptied
// before each run would be written anew by each.
Timing Count(const StartupBench& bench, const std::vector<std::string>& files) {
    const std::string report = bench.folder + "/startup.csv";
    std::remove(report.c_str());
    std::vector<std::string> words;
    if (files.size() > 100) {
        std::ofstream list(bench.folder + "/startup.lst", std::ios::binary | std::ios::trunc);
        for (const std::string& file : files) list << file << "\n";
        words.push_back("startup.lst");
    } else {
        words = files;
    }
    for (const char* word : {"-p", "-Cstartup.csv", "-q"}) words.push_back(word);
    Timing timing = bench.program(words);
    timing.ok = timing.ok && LinesIn(report) == files.size() + 2;
    return timing;
}

void WallLine(const StartupBench& bench, const std::string& what, const Medians& m, const Medians& p,
              const char* target, double bound) {
    bench.line(what.c_str(), Format("%.2fx (%.1f ms / %.1f ms)", m.wall / p.wall, m.wall * 1e3, p.wall * 1e3),
               target, m.wall / p.wall <= bound, m.ok && p.ok);
}

void CpuLine(const StartupBench& bench, const std::string& what, const Medians& m, const Medians& p) {
    bench.line(what.c_str(), Format("%.2fx (%.0f ms / %.0f ms)", m.cpu / p.cpu, m.cpu * 1e3, p.cpu * 1e3), "<= 2x",
               m.cpu / p.cpu <= 2, m.ok && p.ok);
}

}  // namespace

void StartupCases(const StartupBench& bench, const std::vector<std::string>& corpus, int repeats) {
    TempDir folder;
    std::ofstream(bench.folder + "/setup.ini", std::ios::binary | std::ios::trunc);
    const std::vector<std::string> manuals = bench.writeManuals(folder / "manuals");
    if (!manuals.empty()) {
        // The longest is the last, of 2,415 pages.
        const std::string longest = manuals.back();
        Medians m, p;
        InTurns(repeats, [&] { return Count(bench, {longest}); }, [&] { return bench.tool({"pdfinfo", longest}); },
                m, p);
        WallLine(bench, "one manual of 2,415 pages / pdfinfo on it", m, p, "<= 1.1x", 1.1);

        InTurns(repeats, [&] { return Count(bench, manuals); }, [&] { return bench.popplerLoop(manuals); }, m, p);
        WallLine(bench, "36 manuals, pages / Poppler loop, one core", m, p, "<= 0.5x", 0.5);
        CpuLine(bench, "36 manuals, CPU / Poppler loop's", m, p);

        // Workers are processes, so that a file can be ended: the wall time
        // above is bounded by how well processes side by side run here.
        double best = 0;
        int bestProcesses = 0;
        Medians bestForked, bestLoop;
        for (int processes : {2, 3, 4, 6, 8}) {
            Medians f, l;
            InTurns(repeats, [&] { return bench.popplerLoopForked(manuals, processes); },
                    [&] { return bench.popplerLoop(manuals); }, f, l);
            if (bestProcesses == 0 || f.wall / l.wall < best) {
                best = f.wall / l.wall;
                bestProcesses = processes;
                bestForked = f;
                bestLoop = l;
            }
        }
        bench.line(("36 manuals, loop forked in " + std::to_string(bestProcesses) + " / loop, one core").c_str(),
                   Format("%.2fx (%.1f ms / %.1f ms)", best, bestForked.wall * 1e3, bestLoop.wall * 1e3), "", true,
                   bestForked.ok && bestLoop.ok);
    }
    if (!corpus.empty()) {
        Medians m, p;
        InTurns(std::max(1, repeats / 2), [&] { return Count(bench, corpus); },
                [&] { return bench.popplerLoop(corpus); }, m, p);
        CpuLine(bench, "the folders' files, CPU / Poppler loop's", m, p);

        const std::vector<std::string> small = bench.smallFileLinks(corpus, folder / "small", 10000);
        if (!small.empty()) {
            InTurns(std::max(1, repeats / 3), [&] { return Count(bench, small); },
                    [&] { return bench.popplerLoop(small); }, m, p);
            WallLine(bench, "10,000 small files / Poppler loop, one core", m, p, "<= 0.3x", 0.3);
        }
    }
}
