#include "app/core/update/settings_key.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace win32;

#ifdef TALLYLEAF_UPDATER_BUILD
inline namespace settings_key_updater_build {
#else
inline namespace settings_key_main_build {
#endif

namespace {

constexpr DWORD kFirstNameRoom = 256;
constexpr int kReadAttempts = 3;

// The name of the value at index: ERROR_SUCCESS, ERROR_NO_MORE_ITEMS or
// another failure. The buffer grows until the name fits.
LONG ValueNameAt(HKEY key, DWORD index, std::string& name)
{
    std::vector<char> buffer(kFirstNameRoom);
    LONG status = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < kReadAttempts && status == ERROR_MORE_DATA; ++attempt) {
        DWORD room = static_cast<DWORD>(buffer.size());
        status = RegEnumValue(key, index, buffer.data(), &room, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS)
            name.assign(buffer.data(), room);
        else if (status == ERROR_MORE_DATA)
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, std::size_t{room} + 1));
    }
    return status;
}

// The value's whole data, read again when it grew in between.
bool ReadData(HKEY key, const std::string& name, std::string& data)
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueEx(key, name.c_str(), nullptr, nullptr, &size) != ERROR_SUCCESS)
            return false;
        data.assign(size, '\0');
        LONG status = RegQueryValueEx(key, name.c_str(), nullptr, data.data(), &size);
        if (status == ERROR_SUCCESS) {
            data.resize(size);
            return true;
        }
        if (status != ERROR_MORE_DATA)
            return false;
    }
    return false;
}

}  // namespace

CSettingsKey::~CSettingsKey()
{
    Close();
}

bool CSettingsKey::OpenKey(const std::string& subKey, bool create)
{
    Close();
    LONG status = create ? RegCreateKeyEx(HKEY_LOCAL_MACHINE, subKey.c_str(), KEY_ALL_ACCESS, &m_hKey)
                         : RegOpenKeyEx(HKEY_LOCAL_MACHINE, subKey.c_str(), KEY_ALL_ACCESS, &m_hKey);
    if (status != ERROR_SUCCESS)
        m_hKey = nullptr;
    return status == ERROR_SUCCESS;
}

#ifdef TALLYLEAF_UPDATER_BUILD

bool CSettingsKey::OpenWithFallback(const std::string& subKey)
{
    if (OpenKey(subKey, false))
        return true;
    static const std::string from = "SOFTWARE\\Quenmark";
    static const std::string to = "SOFTWARE\\Wow6432Node\\Quenmark";
    std::string twin = subKey;
    for (std::string::size_type at = twin.find(from); at != std::string::npos; at = twin.find(from, at + to.size()))
        twin.replace(at, from.size(), to);
    return OpenKey(twin, false);
}

#else

bool CSettingsKey::Create(const std::string& subKey)
{
    return OpenKey(subKey, true);
}

bool CSettingsKey::Open(const std::string& subKey)
{
    return OpenKey(subKey, false);
}

#endif

bool CSettingsKey::SetString(const std::string& name, std::string value)
{
    LONG status = RegSetValueEx(m_hKey, name.c_str(), REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
    return status != ERROR_SUCCESS;
}

bool CSettingsKey::FindValue(const std::string& name, std::string& value)
{
    std::string candidate;
    for (DWORD index = 0; ValueNameAt(m_hKey, index, candidate) == ERROR_SUCCESS; ++index) {
        if (candidate != name)
            continue;
        std::string data;
        if (!ReadData(m_hKey, candidate, data))
            return false;
        data.resize(strnlen(data.c_str(), data.size()));
        if (data.empty())
            return false;
        value = data;
        return true;
    }
    return false;
}

LONG CSettingsKey::Close()
{
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    LONG status = RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return status;
}

}  // namespace
