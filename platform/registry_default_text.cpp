/*
 * Fetches a key's default value as text in two queries, the first for type and size, the second
 * for the bytes.
 */
#include "platform/registry_default_text.h"

#include <algorithm>

namespace win32 {

bool ReadDefaultText(HKEY root, const std::string& subKey, std::string& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    bool found = RegQueryValueEx(key, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
                 (type == REG_SZ || type == REG_EXPAND_SZ);
    if (found) {
        text.assign(size, '\0');
        found = RegQueryValueEx(key, nullptr, &type, text.data(), &size) == ERROR_SUCCESS;
        // Without a stored zero find gives npos, so size is the limit.
        text.resize(found ? std::min<size_t>(size, text.find('\0')) : 0);
    }
    RegCloseKey(key);
    return found;
}

}  // namespace win32
