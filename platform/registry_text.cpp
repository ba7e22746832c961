#include "platform/registry_text.h"

#include <cstdio>
#include <vector>

namespace win32::registry_detail {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
// The second line of a file this code writes promises its last line, which
// is written last: a file that makes the promise and lacks the line was cut
// short (a power cut can end it at any line end). Files without the promise,
// written before it was made or by hand, are read as they are.
constexpr std::string_view kEndPromise = "; Written whole: the file ends with \"; End of file\".";
constexpr std::string_view kEndMark = "; End of file";
constexpr std::size_t kHexBytesPerLine = 25;

// ---- reading ----

struct LogicalLine {
    std::size_t number = 0;  // of its first physical line
    std::string text;        // continuations joined
    std::string raw;         // the physical lines as they stood
};

std::vector<LogicalLine> LogicalLines(std::string_view text)
{
    std::vector<LogicalLine> lines;
    LogicalLine current;
    bool continuing = false;
    std::size_t pos = 0;
    std::size_t number = 0;
    while (pos < text.size()) {
        ++number;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (continuing) {
            current.raw += '\n';
            current.raw += line;
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            current.text += line;
        } else {
            current = LogicalLine{number, std::string(line), std::string(line)};
        }
        const std::string& joined = current.text;
        continuing = !joined.empty() && joined.back() == '\\' && joined.front() != '[' && joined.front() != ';';
        if (continuing)
            current.text.pop_back();
        else
            lines.push_back(std::move(current));
        pos = end + 1;
    }
    if (continuing)
        lines.push_back(std::move(current));
    return lines;
}

// Reads a quoted text at pos (which holds the opening quote); pos ends after
// the closing quote. False when the text does not close.
bool ReadQuoted(std::string_view line, std::size_t& pos, std::string& out)
{
    out.clear();
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c == '\\' && i + 1 < line.size())
            c = line[++i];
        out += c;
    }
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHexNumber(std::string_view digits, DWORD& out)
{
    if (digits.empty() || digits.size() > 8)
        return false;
    out = 0;
    for (char c : digits) {
        int digit = HexDigit(c);
        if (digit < 0)
            return false;
        out = out * 16 + static_cast<DWORD>(digit);
    }
    return true;
}

bool ParseHexBytes(std::string_view list, std::string& out)
{
    out.clear();
    // A comma at the end is a list cut short (the file ends inside it).
    const std::size_t last = list.find_last_not_of(' ');
    if (last != std::string_view::npos && list[last] == ',')
        return false;
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t comma = list.find(',', pos);
        std::string_view item = list.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        DWORD byte = 0;
        if (item.size() > 2 || !ParseHexNumber(item, byte))
            return false;
        out += static_cast<char>(byte);
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    return true;
}

bool ParseData(std::string_view spec, DWORD& type, std::string& data)
{
    if (!spec.empty() && spec.front() == '"') {
        std::size_t pos = 0;
        if (!ReadQuoted(spec, pos, data) || pos != spec.size())
            return false;
        data += '\0';
        type = 1;  // REG_SZ
        return true;
    }
    if (spec.substr(0, 6) == "dword:") {
        DWORD number = 0;
        if (!ParseHexNumber(spec.substr(6), number))
            return false;
        data.assign(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        type = 4;  // REG_DWORD
        return true;
    }
    if (spec.substr(0, 4) == "hex:") {
        type = 3;  // REG_BINARY
        return ParseHexBytes(spec.substr(4), data);
    }
    if (spec.substr(0, 4) == "hex(") {
        std::size_t close = spec.find("):", 4);
        return close != std::string_view::npos && ParseHexNumber(spec.substr(4, close - 4), type) &&
               ParseHexBytes(spec.substr(close + 2), data);
    }
    return false;
}

enum class SectionKind { Key, Foreign, Bad, TooDeep };

bool IsForeignRoot(std::string_view root)
{
    for (std::string_view known : {"HKEY_USERS", "HKEY_CURRENT_CONFIG", "HKEY_PERFORMANCE_DATA", "HKEY_DYN_DATA"})
        if (EqualNoCase(root, known))
            return true;
    return false;
}

// The key a section line names, created with its missing levels. A deletion
// section or one of a root the calls do not use is foreign; a root that no
// registry has, or a key deeper than any registry holds, is a damaged line.
SectionKind SectionKey(std::string_view line, RegistryTree& tree, RegistryKeyNode*& key)
{
    key = nullptr;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.size() < 3 || line.back() != ']')
        return SectionKind::Bad;
    const bool deletion = line[1] == '-';
    const std::size_t start = deletion ? 2 : 1;
    const std::vector<std::string_view> parts = KeyPathLevels(line.substr(start, line.size() - start - 1));
    if (parts.empty())
        return SectionKind::Bad;
    std::vector<std::string_view> below(parts.begin() + 1, parts.end());
    if (EqualNoCase(parts[0], "HKEY_LOCAL_MACHINE")) {
        key = &tree.localMachine;
    } else if (EqualNoCase(parts[0], "HKEY_CURRENT_USER")) {
        key = &tree.currentUser;
    } else if (EqualNoCase(parts[0], "HKEY_CLASSES_ROOT")) {
        key = &tree.localMachine;
        below.insert(below.begin(), {"SOFTWARE", "Classes"});
    } else {
        return IsForeignRoot(parts[0]) ? SectionKind::Foreign : SectionKind::Bad;
    }
    if (deletion) {
        key = nullptr;
        return SectionKind::Foreign;
    }
    if (below.size() > kMaxKeyLevels) {
        key = nullptr;
        return SectionKind::TooDeep;
    }
    for (std::string_view part : below) {
        RegistryKeyNode* next = key->FindSubkey(part);
        key = next ? next : &key->AddSubkey(std::string(part));
    }
    return SectionKind::Key;
}

// A type word the calls do not use, such as qword: or hex(b) written
// otherwise: letters, digits and parentheses up to a colon.
bool IsOtherType(std::string_view spec)
{
    const std::size_t colon = spec.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    for (char c : spec.substr(0, colon))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '(' || c == ')'))
            return false;
    return true;
}

// Reads a value line into key (null: only checks its shape). False, with
// what went wrong, when the line is damaged.
bool ParseValueLine(const LogicalLine& logical, RegistryKeyNode* key, std::string& what)
{
    std::string_view line = logical.text;
    std::string name;
    std::size_t pos = 0;
    if (line.front() == '@') {
        pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
        what = "a value name without its closing quote";
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') {
        what = "a value name without \"=\"";
        return false;
    }
    if (!key)
        return true;
    std::string_view spec = line.substr(pos + 1);
    if (spec == "-") {
        key->RemoveValue(name);
        return true;
    }
    DWORD type = 0;
    std::string data;
    if (ParseData(spec, type, data)) {
        key->SetValue(name, type, std::move(data));
        return true;
    }
    const bool known = spec.empty() || spec.front() == '"' || spec.substr(0, 6) == "dword:" ||
                       spec.substr(0, 4) == "hex:" || spec.substr(0, 4) == "hex(";
    if (known || !IsOtherType(spec)) {
        what = "value data that cannot be read";
        return false;
    }
    key->RemoveValue(name);  // a later line of the same name wins
    key->kept.push_back(KeptLine{key->values.size(), true, name, logical.raw});
    return true;
}

// ---- writing ----

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

bool IsPlainText(const RegistryValue& value)
{
    const std::string& data = value.data;
    if (value.type != 1 || data.empty() || data.back() != '\0')
        return false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 && c != '\t')
            return false;
    }
    return true;
}

void AppendValue(std::string& out, const RegistryValue& value)
{
    if (value.name.empty())
        out += '@';
    else
        AppendQuoted(out, value.name);
    out += '=';
    char buffer[32];
    if (IsPlainText(value)) {
        AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == 4 && value.data.size() == 4) {
        DWORD number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        out += buffer;
    } else {
        if (value.type == 3)
            out += "hex:";
        else {
            std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
            out += buffer;
        }
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i > 0) {
                out += ',';
                if (i % kHexBytesPerLine == 0)
                    out += "\\\n  ";
            }
            std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(value.data[i]));
            out += buffer;
        }
    }
    out += '\n';
}

void AppendKey(std::string& out, const std::string& path, const RegistryKeyNode& key, bool isRoot)
{
    if (!isRoot || !key.values.empty() || !key.kept.empty()) {
        out += '[' + path + "]\n";
        // Kept lines go back among the values where they stood.
        std::size_t next = 0;
        auto appendKept = [&](std::size_t upTo) {
            for (; next < key.kept.size() && key.kept[next].before <= upTo; ++next)
                out += key.kept[next].text + '\n';
        };
        for (std::size_t i = 0; i < key.values.size(); ++i) {
            appendKept(i);
            AppendValue(out, key.values[i]);
        }
        appendKept(static_cast<std::size_t>(-1));
        out += '\n';
    }
    for (const auto& subkey : key.subkeys)
        AppendKey(out, path + '\\' + subkey->name, *subkey, false);
}

}  // namespace

bool IsStorableName(std::string_view name)
{
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

bool ParseRegistryText(std::string_view text, RegistryTree& tree, RegistryTextError* error)
{
    auto fail = [&](std::size_t line, std::string what) {
        if (error)
            *error = RegistryTextError{line, std::move(what)};
        return false;
    };
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<LogicalLine> lines = LogicalLines(text);
    std::size_t first = 0;
    while (first < lines.size() && lines[first].text.empty())
        ++first;
    // Even an empty file is no registry: one cut to nothing must not pass
    // for a registry without keys.
    if (first == lines.size())
        return fail(lines.empty() ? 1 : lines.size(), "the file is empty, not \"" + std::string(kHeader) + "\"");
    if (lines[first].text != kHeader && lines[first].text != kOldHeader)
        return fail(lines[first].number, "\"" + std::string(kHeader) + "\" expected");

    // The promise and the end mark are the file's own, not comments to keep.
    std::size_t next = first + 1;
    while (next < lines.size() && lines[next].text.empty())
        ++next;
    // Nothing after the header is a file cut before its promise: no file
    // was ever written with nothing in it, and it holds nothing to keep.
    if (next == lines.size())
        return fail(lines[first].number, "the file was cut short after its first line");
    if (lines[next].text == kEndPromise) {
        std::size_t mark = lines.size();
        while (mark > next + 1 && lines[mark - 1].text != kEndMark)
            --mark;
        if (mark == next + 1)
            return fail(lines.back().number, "the file was cut short: its last line, \"" + std::string(kEndMark) +
                                                  "\", is missing");
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(mark - 1));
        lines[next].text.clear();
    }

    RegistryTree parsed;
    RegistryKeyNode* key = nullptr;
    std::string* foreign = nullptr;  // the foreign section being read
    bool inSection = false;
    std::string what;
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const LogicalLine& logical = lines[i];
        std::string_view line = logical.text;
        if (line.empty()) {
            continue;
        } else if (line.front() == ';') {
            if (foreign)
                *foreign += logical.raw + '\n';
            else if (key)
                key->kept.push_back(KeptLine{key->values.size(), false, std::string(), logical.raw});
            else
                parsed.preamble.push_back(logical.raw);
        } else if (line.front() == '[') {
            const SectionKind kind = SectionKey(line, parsed, key);
            if (kind == SectionKind::Bad)
                return fail(logical.number, "a key that no registry has");
            if (kind == SectionKind::TooDeep)
                return fail(logical.number, "a key nested deeper than " + std::to_string(kMaxKeyLevels) + " levels");
            inSection = true;
            foreign = nullptr;
            if (kind == SectionKind::Foreign) {
                parsed.foreignSections.push_back(logical.raw + '\n');
                foreign = &parsed.foreignSections.back();
            }
        } else if (line.front() == '"' || line.front() == '@') {
            if (!inSection)
                return fail(logical.number, "a value outside any key");
            if (!ParseValueLine(logical, key, what))
                return fail(logical.number, what);
            if (foreign)
                *foreign += logical.raw + '\n';
        } else {
            return fail(logical.number, "neither a key, a value nor a comment");
        }
    }
    tree = std::move(parsed);
    return true;
}

std::string FormatRegistryText(const RegistryTree& tree)
{
    std::string out(kHeader);
    out += '\n';
    out += kEndPromise;
    out += "\n\n";
    for (const std::string& line : tree.preamble)
        out += line + '\n';
    if (!tree.preamble.empty())
        out += '\n';
    AppendKey(out, tree.localMachine.name, tree.localMachine, true);
    AppendKey(out, tree.currentUser.name, tree.currentUser, true);
    for (const std::string& section : tree.foreignSections)
        out += section + '\n';
    out += kEndMark;
    out += '\n';
    return out;
}

}  // namespace win32::registry_detail
