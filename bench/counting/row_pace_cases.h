// Cases of the counting bench on two cores, seen as a user sees a count:
// how soon its rows are taken while larger files follow the one it waits
// for, and how far the values for scripts lag the last row taken while a
// long file is counted.
#pragma once

#include <string>

// One line of the bench: what was measured, its target and whether it was
// met; a line without a target gives no verdict (a run that failed is said
// either way).
void Line(const char* what, const std::string& measured, const char* target, bool met, bool ok = true);

// A one-page file, then 56 manuals of 30 to 600 pages in growing size,
// words on: when the first row is taken, and how many are by half the run.
void RowPaceCase(double scale);

// Two letters, then a manual of 2,415 pages, words on: how long after the
// second letter's row environment.sh shows its values, while the manual
// is counted.
void ValuesFreshnessCase(double scale);
