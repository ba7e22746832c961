// Counting inside the program's own process, for when no worker program can
// run. Poppler is loaded only then: the counting code lives in a library of
// its own (libtallyleaf_count.so), so that a program that counts in its
// workers never pays for loading it.
#pragma once

#include "app/core/count/count_job.h"

extern const char kCountLibraryName[];

// Runs a job in this process, without the workers' time and memory limits:
// the count state and the words inventory of the caller are kept. A file
// is "Corrupt" when the library cannot be loaded.
CountJobResult RunCountJobHere(const CountJob& job);

// Poppler's settings in this process, for a library of ours that uses
// Poppler here (the colour library's gray list), as the count makes them.
void MakePopplerSettingsHere();
// Deleted on the exit path, when they were made.
void DropPopplerSettingsHere();
