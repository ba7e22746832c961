// Whether a path names a PDF file by its extension.
#pragma once

#include <string>

// Empty: no; 1 to 3 characters: yes; longer: when it ends in ".pdf" in any case.
bool IsPdfName(const std::string& text);
