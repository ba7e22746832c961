// Script parameter files (".par"): the start, script and end texts joined
// by the separator AC AC AC, each line end stored the way a text-mode
// stream writes CR LF (0D 0D 0A).
#pragma once

#include <string>

struct ScriptTexts {
    std::string start, script, end;
};

extern const char kParameterSeparator[4];  // "\xAC\xAC\xAC"

// The file's bytes for three texts.
std::string EncodeParametersFile(const ScriptTexts& texts);
// The three texts of a file's bytes. Fewer than two separators: the texts
// before the first go to the start, and whatever the missing separators
// would have split stays whole in the end text, so nothing is lost.
ScriptTexts DecodeParametersFile(const std::string& bytes);

// Reads a file; false when it cannot be read (texts untouched).
bool ReadParametersFile(const std::string& path, ScriptTexts& texts);
// Writes a file whole (temporary file, then rename); false on any error.
bool WriteParametersFile(const std::string& path, const ScriptTexts& texts);
