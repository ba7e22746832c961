#pragma once
// Outside programs (qpdf, pdfinfo, comreg) run by the tests, their
// standard output kept for the test to look at.
#include <string>
#include <vector>

// What becomes of the program's standard error: shown with the test's, or
// dropped where a tool complains about files damaged on purpose.
enum class StandardError { Keep, Drop };

// Runs argv[0] (searched in PATH when it has no "/") with its arguments,
// no shell; its exit status, -1 when it could not run or did not exit.
// Standard output goes into output when one is given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr,
               StandardError error = StandardError::Keep);
