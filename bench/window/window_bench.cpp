// window_bench: the main window, shown, takes rows the three ways a person
// gives them (a list file read by the call File > Load File List makes, a
// dropped folder walked with its Scan window, a drop of many files), 1,000
// and then 10,000 of them; takes the largest drop again through the
// window's drop target, as the toolkit hands over a drag, and waits with no
// input for the window to show its end; times Delete after Action > Select
// All at 50,000 and 100,000 rows; and counts 10,000 small files against the
// same count without a display. Prints the program's own CPU time of each
// and whether its target is met.
//
//   window_bench [--rows 1000,10000] [--select-rows 50000,100000] [--count 10000] [--repeat n]
//                [--picture file.png] [--drop-picture file.png] [--corpus folder]
//
// --picture saves a picture of the screen with the window holding the
// largest number of rows (ImageMagick's import takes it); --drop-picture
// one of the window once the drop through the drop target has ended.
//
// Needs a display with a window manager (Xvfb and openbox will do). It
// works in a scratch folder of its own, where setup.ini and the registry
// stay. The small files are links to the files of one to four pages of the
// shared corpus or of the folder given, with its manifest.tsv (or to
// generated ones when there is none).
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/textctrl.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/tallyleaf_core.h"
#include "app/ui/file_list_view.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/wx_user_interface.h"
#include "platform/console_user_interface.h"
#include "resources/tallyleaf_resources.h"
#include "tests/support/classic_pdf.h"
#include "tests/support/loop_without_input.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Usage {
    double cpu = 0;
    double wall = 0;
};

// Lets the window settle: every waiting event, the last repaint included.
void Settle() {
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

Usage Measure(const std::function<void()>& step, bool window) {
    if (window) Settle();
    const double cpu = OwnCpuSeconds(), wall = WallSeconds();
    step();
    if (window) Settle();  // what was left to show is part of the cost
    return {OwnCpuSeconds() - cpu, WallSeconds() - wall};
}

bool g_allMet = true;

void Line(const std::string& what, const std::string& measured, const char* target, bool met, bool ok = true) {
    std::printf("%-44s %-30s %-14s %s\n", what.c_str(), measured.c_str(), target,
                !ok ? "RUN FAILED" : met ? "met" : "MISSED");
    std::fflush(stdout);
    g_allMet = g_allMet && met && ok;
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The corpus files of one to four pages on which every tool of the
// manifest agrees, not encrypted and small.
std::vector<std::string> SmallCorpusFiles(const std::string& corpus) {
    std::vector<std::string> files;
    std::ifstream manifest(corpus + "/manifest.tsv");
    std::string line;
    std::getline(manifest, line);  // header
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string path, bytes, qpdf, pdfinfo, mutool, tree, encrypted;
        std::getline(fields, path, '\t');
        std::getline(fields, bytes, '\t');
        std::getline(fields, qpdf, '\t');
        std::getline(fields, pdfinfo, '\t');
        std::getline(fields, mutool, '\t');
        std::getline(fields, tree, '\t');
        std::getline(fields, encrypted, '\t');
        if (qpdf != pdfinfo || qpdf != mutool || encrypted != "no") continue;
        const int pages = std::atoi(qpdf.c_str());
        if (pages >= 1 && pages <= 4 && std::atol(bytes.c_str()) <= 64 * 1024)
            files.push_back(corpus + "/" + path);
    }
    return files;
}

// A one-page PDF with a line of text, for a machine without the corpus.
void WriteSmallPdf(const std::string& path, int n) {
    const std::string text = "BT /F1 12 Tf 72 720 Td (small file " + std::to_string(n) + ") Tj ET";
    std::ofstream(path, std::ios::binary) << ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

// A folder of n links to the small files, taken in turn, and a list file
// naming them.
struct LinkFolder {
    std::string folder, listFile;
    std::vector<std::string> paths;
};

LinkFolder MakeLinks(const std::string& under, const std::string& name, const std::vector<std::string>& small, int n) {
    LinkFolder links;
    links.folder = under + "/" + name + std::to_string(n);
    links.listFile = links.folder + ".lst";
    fs::create_directories(links.folder);
    std::ofstream list(links.listFile, std::ios::binary);
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%06d.pdf", i);
        links.paths.push_back(links.folder + name);
        fs::create_symlink(small[static_cast<size_t>(i) % small.size()], links.paths.back());
        list << links.paths.back() << "\r\n";
    }
    return links;
}

// Ends every modal box that shows ("Done." after a count), as OK would.
class BoxCloser : public wxTimer {
public:
    BoxCloser() { Start(50); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal()) dialog->EndModal(wxID_OK);
    }
};

std::vector<int> ParseSizes(const char* text) {
    std::vector<int> sizes;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (std::atoi(part.c_str()) > 0) sizes.push_back(std::atoi(part.c_str()));
    return sizes;
}

struct Bench {
    WxUserInterface ui{TallyleafResources()};
    CTallyleafCore core{ui};
    CTallyleafDlg* window = new CTallyleafDlg(core);

    Bench() {
        ui.SetMainWindow(window);
        ui.SetUpListColumns();
        window->Show();
        for (int i = 0; i < 50; ++i) {  // the window manager puts it up
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    }
    ~Bench() {
        window->Destroy();
        Settle();
    }
    void Clear() {
        core.List().DeleteAllItems();
        core.m_lTotalPages = 0;
        core.ShowTotals();
        core.Ui().UpdateMainWindow();
    }
};

using AddRows = std::function<void(CTallyleafCore&, const LinkFolder&)>;

struct AddWay {
    const char* name;
    AddRows add;
};

const AddWay kAddWays[] = {
    {"list file", [](CTallyleafCore& core, const LinkFolder& links) { core.ReadListFile(links.listFile); }},
    {"folder scan", [](CTallyleafCore& core, const LinkFolder& links) { core.OnDropFiles({links.folder}); }},
    {"drop of files", [](CTallyleafCore& core, const LinkFolder& links) { core.OnDropFiles(links.paths); }},
};

void AddingRows(Bench& bench, const std::vector<LinkFolder>& folders, int repeat) {
    for (const AddWay& way : kAddWays) {
        std::vector<double> cpu;
        for (const LinkFolder& links : folders) {
            double best = 1e9;
            bool ok = true;
            for (int r = 0; r < repeat; ++r) {
                bench.Clear();
                Usage usage = Measure([&] { way.add(bench.core, links); }, true);
                best = std::min(best, usage.cpu);
                ok = ok && bench.core.List().GetItemCount() == static_cast<int>(links.paths.size());
            }
            cpu.push_back(best);
            const std::string what = std::to_string(links.paths.size()) + " rows, " + way.name;
            Line(what, Format("%.3f s CPU", best), "< 1 s (0.3)", best < 1.0, ok);
        }
        if (folders.size() >= 2) {
            const double rows = static_cast<double>(folders.back().paths.size()) / folders.front().paths.size();
            const double growth = cpu.back() / std::max(cpu.front(), 1e-3);
            Line(std::string(way.name) + ": growth over " + Format("%.0fx", rows) + " the rows",
                 Format("%.1fx", growth), Format("<= %.0fx", rows * 1.2).c_str(), growth <= rows * 1.2);
        }
    }
}

// The same count of the same list with the window and without a display.
void Counting(Bench& bench, const LinkFolder& links, int repeat) {
    ConsoleUserInterface console;
    CTallyleafCore plain(console);
    plain.m_bNoRemovalMessage = true;
    plain.ReadListFile(links.listFile);
    bench.Clear();
    bench.core.ReadListFile(links.listFile);
    Settle();

    BoxCloser closer;
    Usage best[2] = {{1e9, 1e9}, {1e9, 1e9}};
    bool ok = true;
    const long n = static_cast<long>(links.paths.size());
    // The count without a display takes about a second and its time varies
    // much from run to run: the least of three at least is compared.
    for (int r = 0; r < std::max(repeat, 3); ++r) {
        for (int shown = 0; shown < 2; ++shown) {
            CTallyleafCore& core = shown ? bench.core : plain;
            core.m_lTotalPages = 0;
            for (int row = 0; row < core.List().GetItemCount(); ++row) core.List().SetItemText(row, COL_PAGES, "");
            Usage usage = Measure([&] { core.OnCountFilesInList(); }, shown != 0);
            ok = ok && core.m_lTotalPages >= n;
            best[shown].cpu = std::min(best[shown].cpu, usage.cpu);
            best[shown].wall = std::min(best[shown].wall, usage.wall);
        }
    }
    const double cpuRatio = best[1].cpu / std::max(best[0].cpu, 1e-3);
    const double wallRatio = best[1].wall / std::max(best[0].wall, 1e-3);
    const std::string size = std::to_string(n);
    Line(size + " small files counted, CPU: window / none", Format("%.2fx (%.2f s / %.2f s)", cpuRatio, best[1].cpu, best[0].cpu),
         "<= 1.5x", cpuRatio <= 1.5, ok);
    Line(size + " small files counted, wall: window / none",
         Format("%.2fx (%.2f s / %.2f s)", wallRatio, best[1].wall, best[0].wall), "<= 1.5x", wallRatio <= 1.5, ok);
}

// A drop of files handed to the window's drop target as the toolkit hands
// over a drag's data, from inside the event loop, which then runs with no
// input: the CPU time of the drop, and how long after it the window shows
// every row and gives back its commands.
void RealDrop(Bench& bench, const LinkFolder& links, const std::string& picture) {
    bench.Clear();
    Settle();
    auto* target = dynamic_cast<wxFileDropTarget*>(bench.window->GetDropTarget());
    wxArrayString names;
    for (const std::string& path : links.paths) names.push_back(wxString::FromUTF8(path));
    const int n = static_cast<int>(links.paths.size());
    CTallyleafDlg* window = bench.window;
    auto endShown = [&] {
        auto* items = dynamic_cast<wxTextCtrl*>(window->Control(ids::IDC_ITEMS_EDIT));
        return items->GetValue() == wxString::Format("%d", n) && !window->IsBehind() &&
               window->Control(ids::IDC_COUNT_BUTTON)->IsEnabled() && window->ListView()->GetScrollRange(wxVERTICAL) >= n;
    };
    double cpu = 0;
    LoopWithoutInput loop;
    const bool shown = target && loop.Run(
                                     [&] {
                                         const double before = OwnCpuSeconds();
                                         target->OnDropFiles(10, 10, names);
                                         cpu = OwnCpuSeconds() - before;
                                     },
                                     endShown, std::chrono::seconds(10));
    const bool ok = target && bench.core.List().GetItemCount() == n;
    const std::string size = std::to_string(n);
    Line(size + " files dropped on the drop target", Format("%.3f s CPU", cpu), "< 1 s (0.3)", cpu < 1.0, ok);
    Line(size + " files dropped: end shown without input", shown ? Format("%.3f s after", loop.Waited().count()) : "not in 10 s",
         "< 0.5 s", shown && loop.Waited().count() < 0.5, ok);
    if (!picture.empty()) {
        loop.Run([] {}, [] { return false; }, std::chrono::milliseconds(500));  // the repaint, with no input
        const std::string command = "import -window root '" + picture + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "window_bench: %s failed\n", command.c_str());
    }
}

// Action > Select All and then Delete, as the menus run them: the cost of
// the Delete, the selection taken from the list first. The rows come from a
// list file of names that need not exist.
void CommandAfterSelectAll(Bench& bench, const std::string& scratch, const std::vector<int>& sizes) {
    std::vector<double> cpu;
    for (int n : sizes) {
        const std::string listFile = scratch + "/select" + std::to_string(n) + ".lst";
        {
            std::ofstream list(listFile, std::ios::binary);
            for (int i = 0; i < n; ++i) list << scratch << "/absent/f" << i << ".pdf\r\n";
        }
        bench.Clear();
        bench.core.ReadListFile(listFile);
        bench.window->RunCommand(ids::ID_SELECT_ALL);
        Usage usage = Measure([&] { bench.window->RunCommand(ids::ID_DELETE_HIGHLIGHTED); }, true);
        const bool ok = bench.core.List().GetItemCount() == 0;
        cpu.push_back(usage.cpu);
        Line(std::to_string(n) + " rows, Delete after Select All", Format("%.3f s CPU", usage.cpu), "< 0.3 s",
             usage.cpu < 0.3, ok);
    }
    if (sizes.size() >= 2) {
        const double rows = static_cast<double>(sizes.back()) / sizes.front();
        const double growth = cpu.back() / std::max(cpu.front(), 1e-3);
        Line("Delete after Select All: growth over " + Format("%.0fx", rows) + " the rows", Format("%.1fx", growth),
             Format("<= %.1fx", rows * 1.2).c_str(), growth <= rows * 1.2);
    }
}

void TakePicture(Bench& bench, const LinkFolder& links, const std::string& file) {
    bench.Clear();
    bench.core.ReadListFile(links.listFile);
    bench.window->Raise();
    // The pointer over the rows brings out the scroll bar they have.
    const wxRect rows = bench.window->ListView()->GetScreenRect();
    wxUIActionSimulator().MouseMove(rows.GetRight() - 4, rows.GetTop() + rows.height / 2);
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    const std::string command = "import -window root '" + file + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "window_bench: %s failed\n", command.c_str());
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    std::vector<int> rows{1000, 10000}, selectRows{50000, 100000};
    int countSize = 10000, repeat = 1;
    std::string picture, dropPicture, corpus = TL_CORPUS;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc)
            rows = ParseSizes(argv[++i]);
        else if (arg == "--select-rows" && i + 1 < argc)
            selectRows = ParseSizes(argv[++i]);
        else if (arg == "--count" && i + 1 < argc)
            countSize = std::atoi(argv[++i]);
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--corpus" && i + 1 < argc)
            corpus = fs::absolute(argv[++i]).string();
        else if (arg == "--picture" && i + 1 < argc)
            picture = fs::absolute(argv[++i]).string();
        else if (arg == "--drop-picture" && i + 1 < argc)
            dropPicture = fs::absolute(argv[++i]).string();
        else {
            std::fprintf(stderr, "usage: window_bench [--rows 1000,10000] [--select-rows 50000,100000] [--count 10000] [--repeat n]\n"
                         "                    [--picture file.png] [--drop-picture file.png] [--corpus folder]\n");
            return 2;
        }
    }

    // Settings, registry and links stay in a scratch folder.
    char scratchName[] = "/tmp/window_bench.XXXXXX";
    if (!mkdtemp(scratchName)) return 1;
    const std::string scratch = scratchName;
    if (chdir(scratch.c_str()) != 0) return 1;
    setenv("TALLYLEAF_REGISTRY", (scratch + "/registry.reg").c_str(), 1);

    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "window_bench: no display (run it under Xvfb with a window manager)\n");
        return 2;
    }
    wxTheApp->CallOnInit();

    std::vector<std::string> small = SmallCorpusFiles(corpus);
    if (small.empty()) {
        for (int i = 0; i < 8; ++i) {
            small.push_back(scratch + "/small" + std::to_string(i) + ".pdf");
            WriteSmallPdf(small.back(), i);
        }
        std::printf("small files: links to %zu generated one-page files\n", small.size());
    } else {
        std::printf("small files: links to %zu corpus files of one to four pages\n", small.size());
    }

    std::vector<LinkFolder> folders;
    for (int n : rows) folders.push_back(MakeLinks(scratch, "rows", small, n));
    {
        Bench bench;
        if (!folders.empty()) AddingRows(bench, folders, repeat);
        if (!folders.empty()) RealDrop(bench, folders.back(), dropPicture);
        if (!selectRows.empty()) CommandAfterSelectAll(bench, scratch, selectRows);
        if (!picture.empty() && !folders.empty()) TakePicture(bench, folders.back(), picture);
        if (countSize > 0) Counting(bench, MakeLinks(scratch, "count", small, countSize), repeat);
    }
    wxEntryCleanup();
    fs::remove_all(scratch);
    std::printf(g_allMet ? "all targets met\n" : "some targets MISSED\n");
    return g_allMet ? 0 : 1;
}
