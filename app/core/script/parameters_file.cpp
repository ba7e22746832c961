#include "app/core/script/parameters_file.h"

#include "platform/whole_file.h"

const char kParameterSeparator[4] = "\xAC\xAC\xAC";

namespace {

// A text-mode stream turns every LF into CR LF on writing...
std::string ToTextMode(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// ...and every CR LF back into LF on reading.
std::string FromTextMode(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

// The file is taken in pieces of 4,095 bytes, each up to its first zero.
std::string DropZeroRuns(const std::string& bytes) {
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += 4095) {
        std::string piece = bytes.substr(at, 4095);
        out += piece.substr(0, piece.find('\0'));
    }
    return out;
}

}  // namespace

std::string EncodeParametersFile(const ScriptTexts& texts) {
    return ToTextMode(texts.start) + kParameterSeparator + ToTextMode(texts.script) + kParameterSeparator +
           ToTextMode(texts.end);
}

ScriptTexts DecodeParametersFile(const std::string& bytes) {
    std::string text = FromTextMode(DropZeroRuns(bytes));
    ScriptTexts texts;
    size_t i = text.find(kParameterSeparator);
    if (i == std::string::npos) {
        texts.end = text;
        return texts;
    }
    // The second separator is looked for after the first: an empty script
    // leaves six 0xAC bytes in a row, and a search that let the two overlap
    // would hand two of them to the end text at every load.
    size_t j = text.find(kParameterSeparator, i + 3);
    texts.start = text.substr(0, i);
    if (j == std::string::npos) {
        texts.end = text.substr(i + 3);
        return texts;
    }
    texts.script = text.substr(i + 3, j - i - 3);
    texts.end = text.substr(j + 3);
    return texts;
}

bool ReadParametersFile(const std::string& path, ScriptTexts& texts) {
    std::string bytes;
    if (path.empty() || platform::ReadFileContents(path, bytes) != 0) return false;
    texts = DecodeParametersFile(bytes);
    return true;
}

bool WriteParametersFile(const std::string& path, const ScriptTexts& texts) {
    if (path.empty()) return false;
    return platform::ReplaceFileContents(path, EncodeParametersFile(texts)) == 0;
}
