// Fields of the CSV side reports.
#pragma once

#include <string>

// A field as CSV wants it: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line end; unchanged otherwise.
std::string CsvField(const std::string& text);
// A field that is always quoted, with its quotes doubled.
std::string QuotedCsvField(const std::string& text);
// The same, added to the end of `out`.
void AppendQuotedCsvField(std::string& out, const std::string& text);
