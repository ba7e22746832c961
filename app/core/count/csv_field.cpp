/*
 * Builds quoted CSV fields by appending to a caller's string; the other two functions rest on that
 * append.
 */
#include "app/core/count/csv_field.h"

void AppendQuotedCsvField(std::string& out, const std::string& text) {
    out += '"';
    // Copied a run at a time between quotes, each quote doubled.
    std::size_t from = 0;
    for (std::size_t quote; (quote = text.find('"', from)) != std::string::npos; from = quote + 1) {
        // The run ends with the quote itself, so the one added next doubles it: a"b comes out as
        // "a""b".
        out.append(text, from, quote + 1 - from);
        out += '"';
    }
    out.append(text, from, std::string::npos);
    out += '"';
}

std::string QuotedCsvField(const std::string& text) {
    std::string field;
    field.reserve(text.size() + 2);
    AppendQuotedCsvField(field, text);
    return field;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    return QuotedCsvField(text);
}
