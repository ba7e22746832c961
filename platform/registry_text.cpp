#include "platform/registry_text.h"

#include <cstdio>
#include <vector>

namespace win32::registry_detail {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::size_t kHexBytesPerLine = 25;

// ---- reading ----

std::vector<std::string> LogicalLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    bool continuing = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (continuing) {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            current += line;
        } else {
            current = std::string(line);
        }
        continuing = !current.empty() && current.back() == '\\' && current.front() != '[' && current.front() != ';';
        if (continuing)
            current.pop_back();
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

// The key a section line names, created with its missing levels; null for a
// deletion section or an unknown root.
RegistryKeyNode* SectionKey(std::string_view line, RegistryTree& tree)
{
    std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || line.substr(0, 2) == "[-")
        return nullptr;
    const std::vector<std::string_view> parts = KeyPathLevels(line.substr(1, close - 1));
    if (parts.empty())
        return nullptr;
    RegistryKeyNode* key = nullptr;
    std::vector<std::string_view> below(parts.begin() + 1, parts.end());
    if (EqualNoCase(parts[0], "HKEY_LOCAL_MACHINE")) {
        key = &tree.localMachine;
    } else if (EqualNoCase(parts[0], "HKEY_CURRENT_USER")) {
        key = &tree.currentUser;
    } else if (EqualNoCase(parts[0], "HKEY_CLASSES_ROOT")) {
        key = &tree.localMachine;
        below.insert(below.begin(), {"SOFTWARE", "Classes"});
    } else {
        return nullptr;
    }
    for (std::string_view part : below) {
        RegistryKeyNode* next = key->FindSubkey(part);
        key = next ? next : &key->AddSubkey(std::string(part));
    }
    return key;
}

void ParseValueLine(std::string_view line, RegistryKeyNode& key)
{
    std::string name;
    std::size_t pos = 0;
    if (line.front() == '@') {
        pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
        return;
    }
    if (pos >= line.size() || line[pos] != '=')
        return;
    std::string_view spec = line.substr(pos + 1);
    if (spec == "-") {
        key.RemoveValue(name);
        return;
    }
    DWORD type = 0;
    std::string data;
    if (ParseData(spec, type, data))
        key.SetValue(name, type, std::move(data));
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
    if (!isRoot || !key.values.empty()) {
        out += '[' + path + "]\n";
        for (const RegistryValue& value : key.values)
            AppendValue(out, value);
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

bool ParseRegistryText(std::string_view text, RegistryTree& tree)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> lines = LogicalLines(text);
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty())
        ++first;
    if (first == lines.size())
        return true;  // an empty file is an empty registry
    if (lines[first] != kHeader && lines[first] != kOldHeader)
        return false;
    RegistryTree parsed;
    RegistryKeyNode* key = nullptr;
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[')
            key = SectionKey(line, parsed);
        else if (key && (line.front() == '"' || line.front() == '@'))
            ParseValueLine(line, *key);
    }
    tree = std::move(parsed);
    return true;
}

std::string FormatRegistryText(const RegistryTree& tree)
{
    std::string out(kHeader);
    out += "\n\n";
    AppendKey(out, tree.localMachine.name, tree.localMachine, true);
    AppendKey(out, tree.currentUser.name, tree.currentUser, true);
    return out;
}

}  // namespace win32::registry_detail
