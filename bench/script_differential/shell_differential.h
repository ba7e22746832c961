// Runs a script through the Scripting dialog's run mode with hostile names,
// and as text with plain names put in, each with /bin/sh in a folder of its
// own, and compares what the two runs did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench/script_differential/script_generator.h"

struct DifferentialResult {
    enum Outcome { Same, Refused, Differs } outcome = Same;
    std::string detail;  // Differs: what differed, the script and the names
};

// work is an empty folder the runs may fill.
DifferentialResult RunDifferential(const GeneratedScript& script, const std::vector<GeneratedRow>& rows,
                                   const std::filesystem::path& work);

// Text with bytes outside printable ASCII written as C escapes.
std::string Visible(const std::string& text);
