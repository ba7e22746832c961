/*
 * Searches and edits the in-memory registry tree, in which each key owns its subkeys. Lookups go
 * through the list in order, compare names without regard to ASCII case and take the first match.
 * Writing or deleting a value also drops the kept lines of that name, and a deletion renumbers the
 * positions that the remaining kept lines record.
 */
#include "platform/registry_tree.h"

#include <algorithm>

namespace win32::registry_detail {

namespace {

// Folds a to z only, whatever the locale; bytes outside ASCII must match exactly.
char FoldCase(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> KeyPathLevels(std::string_view path)
{
    std::vector<std::string_view> levels;
    while (!path.empty()) {
        const std::size_t slash = path.find('\\');
        if (slash != 0)
            levels.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return levels;
}

RegistryKeyNode::~RegistryKeyNode()
{
    std::vector<std::unique_ptr<RegistryKeyNode>> pending = std::move(subkeys);
    while (!pending.empty()) {
        std::unique_ptr<RegistryKeyNode> node = std::move(pending.back());
        pending.pop_back();
        // The children move to the list before their parent is destroyed, so the parent's own
        // destructor finds no subkeys and does not recurse.
        for (auto& subkey : node->subkeys)
            pending.push_back(std::move(subkey));
        node->subkeys.clear();
    }
}

RegistryKeyNode* RegistryKeyNode::FindSubkey(std::string_view wanted) const
{
    for (const auto& subkey : subkeys)
        if (EqualNoCase(subkey->name, wanted))
            return subkey.get();
    return nullptr;
}

// Does not look for an existing key of that name; a second one would stay hidden behind the first
// in FindSubkey.
RegistryKeyNode& RegistryKeyNode::AddSubkey(std::string keyName)
{
    subkeys.push_back(std::make_unique<RegistryKeyNode>());
    subkeys.back()->name = std::move(keyName);
    return *subkeys.back();
}

bool RegistryKeyNode::RemoveSubkey(std::string_view wanted)
{
    auto found = std::find_if(subkeys.begin(), subkeys.end(),
                              [&](const auto& subkey) { return EqualNoCase(subkey->name, wanted); });
    if (found == subkeys.end())
        return false;
    subkeys.erase(found);
    return true;
}

// The pointer goes into the values vector, so adding or removing a value can invalidate it.
RegistryValue* RegistryKeyNode::FindValue(std::string_view wanted)
{
    for (RegistryValue& value : values)
        if (EqualNoCase(value.name, wanted))
            return &value;
    return nullptr;
}

namespace {

// A value the calls write or delete takes the place of a kept line of a
// type they did not understand.
void DropKeptValue(std::vector<KeptLine>& kept, std::string_view valueName)
{
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const KeptLine& line) { return line.isValue && EqualNoCase(line.valueName, valueName); }),
               kept.end());
}

}  // namespace

bool RegistryKeyNode::SetValue(std::string_view valueName, DWORD type, std::string data)
{
    DropKeptValue(kept, valueName);
    if (RegistryValue* existing = FindValue(valueName)) {
        if (existing->type == type && existing->data == data)
            return false;
        existing->type = type;
        existing->data = std::move(data);
        return true;
    }
    values.push_back(RegistryValue{std::string(valueName), type, std::move(data)});
    return true;
}

bool RegistryKeyNode::RemoveValue(std::string_view wanted)
{
    const std::size_t keptBefore = kept.size();
    DropKeptValue(kept, wanted);
    auto found = std::find_if(values.begin(), values.end(),
                              [&](const RegistryValue& value) { return EqualNoCase(value.name, wanted); });
    // Dropping a kept line alone also counts as a removal.
    if (found == values.end())
        return kept.size() != keptBefore;
    const std::size_t index = static_cast<std::size_t>(found - values.begin());
    values.erase(found);
    // With three values, removing index 0 turns a line's before of 2 into 1; a line with before 0
    // stood ahead of the removed value and stays.
    for (KeptLine& line : kept)
        if (line.before > index)
            --line.before;
    return true;
}

}  // namespace win32::registry_detail
