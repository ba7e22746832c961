/*
 * Judges by the last four characters: "a.PDF" passes, "a.pdf.bak" does not.
 */
#include "app/core/list/pdf_name.h"

#include "app/core/list/path_names.h"

bool IsPdfName(const std::string& text) {
    if (text.empty()) return false;
    if (text.size() < 4) return true;
    return EqualsNoCase(text.substr(text.size() - 4), ".pdf");
}
