// Sorts 100,000 rows of the file list by page count and by file name in
// several orders, among them one built by an adversary that answers every
// comparison of the sort so as to make its partitions as uneven as it can
// (McIlroy, "A killer adversary for quicksort"). Prints the time and the
// comparisons of each run and checks the result is in order.
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/core/list/partition_sort.h"
#include "app/core/tallyleaf_core.h"
#include "platform/console_user_interface.h"

namespace {

constexpr int kRows = 100000;

// Values that make the partition sort go as deep as the adversary can.
std::vector<long> AdversarialValues(int n, long& comparisons) {
    const long gas = n;
    std::vector<long> value(static_cast<size_t>(n), gas);
    long solid = 0;
    int candidate = 0;
    comparisons = 0;
    auto less = [&](int x, int y) {
        ++comparisons;
        long& vx = value[static_cast<size_t>(x)];
        long& vy = value[static_cast<size_t>(y)];
        if (vx == gas && vy == gas) {
            if (x == candidate)
                vx = solid++;
            else
                vy = solid++;
        }
        if (vx == gas)
            candidate = x;
        else if (vy == gas)
            candidate = y;
        return vx < vy;
    };
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    PartitionSort(order, 0, n - 1, less);
    for (long& v : value)
        if (v == gas) v = solid++;
    return value;
}

bool InOrder(const CFileListModel& list, int column, bool numeric) {
    for (int row = 1; row < list.GetItemCount(); ++row) {
        if (numeric ? list.GetItemNumber(row - 1, column) > list.GetItemNumber(row, column)
                    : list.GetItemText(row - 1, column) > list.GetItemText(row, column))
            return false;
    }
    return true;
}

bool Run(const char* name, const std::vector<long>& values) {
    ConsoleUserInterface ui;
    CTallyleafCore core(ui);
    CFileListModel& list = core.List();
    auto fill = [&list, &values] {
        list.DeleteAllItems();
        for (long v : values) {
            int row = list.InsertItem(list.GetItemCount(), "Yes");
            list.SetItemText(row, COL_PAGES, std::to_string(v));
            list.SetItemText(row, COL_FILENAME, "/data/scans/" + std::to_string(v) + ".pdf");
        }
    };
    bool ok = true;
    for (int column : {static_cast<int>(COL_PAGES), static_cast<int>(COL_FILENAME)}) {
        fill();  // the starting order for each column
        auto start = std::chrono::steady_clock::now();
        core.OnColumnClick(column);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        bool sorted = InOrder(list, column, column == COL_PAGES);
        ok = ok && sorted;
        std::printf("%-12s %-9s %9.1f ms  %s\n", name, column == COL_PAGES ? "pages" : "filename", ms,
                    sorted ? "in order" : "NOT IN ORDER");
    }
    return ok;
}

}  // namespace

int main() {
    long comparisons = 0;
    std::vector<long> adversarial = AdversarialValues(kRows, comparisons);
    std::printf("adversary: %ld comparisons for %d items (n log2 n is about %ld)\n", comparisons, kRows,
                static_cast<long>(kRows * 17));

    std::vector<long> ascending(kRows), descending(kRows), equal(kRows, 7), organ(kRows), random(kRows);
    std::iota(ascending.begin(), ascending.end(), 0);
    for (int i = 0; i < kRows; ++i) {
        descending[static_cast<size_t>(i)] = kRows - i;
        organ[static_cast<size_t>(i)] = i < kRows / 2 ? i : kRows - i;
    }
    std::mt19937 generator(42);
    for (long& v : random) v = static_cast<long>(generator() % 1000000);

    bool ok = Run("adversarial", adversarial) && Run("ascending", ascending) && Run("descending", descending) &&
              Run("all equal", equal) && Run("organ pipe", organ) && Run("random", random);
    return ok ? 0 : 1;
}
