// The list's partition sort over item numbers: the middle item is the
// pivot, items of equal rank are never exchanged. It recurses only into the
// smaller side and loops on the larger, so the stack stays shallow, and it
// hands a range over to std::sort once the partitions have gone deeper than
// a balanced sort would, so that no order of the items makes it quadratic.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace partition_sort_detail {

template <typename Less>
void Sort(std::vector<int>& order, int low, int high, const Less& less, int depthLeft) {
    while (low < high) {
        if (depthLeft-- <= 0) {
            std::sort(order.begin() + low, order.begin() + high + 1, less);
            return;
        }
        const int pivot = order[low + (high - low) / 2];
        int lo = low, hi = high;
        while (lo <= hi) {
            while (lo < high && less(order[lo], pivot)) ++lo;
            while (hi > low && less(pivot, order[hi])) --hi;
            if (lo <= hi) {
                if (less(order[lo], order[hi]) || less(order[hi], order[lo])) std::swap(order[lo], order[hi]);
                ++lo;
                --hi;
            }
        }
        // Left part low..hi, right part lo..high.
        if (hi - low < high - lo) {
            Sort(order, low, hi, less, depthLeft);
            low = lo;
        } else {
            Sort(order, lo, high, less, depthLeft);
            high = hi;
        }
    }
}

}  // namespace partition_sort_detail

// Sorts order[low..high] (inclusive) by less(itemA, itemB).
template <typename Less>
void PartitionSort(std::vector<int>& order, int low, int high, const Less& less) {
    int depth = 2;
    for (long n = static_cast<long>(high) - low + 1; n > 1; n >>= 1) depth += 2;
    partition_sort_detail::Sort(order, low, high, less, depth);
}
