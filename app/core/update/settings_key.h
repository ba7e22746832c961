#pragma once
// One key below HKEY_LOCAL_MACHINE holding the update schedule. The main
// program's build can create the key; the Updater's build (compiled with
// TALLYLEAF_UPDATER_BUILD) only opens it, retrying below the 32-bit view's
// "SOFTWARE\Wow6432Node\Quenmark". Each build has a namespace of its own so
// the two can share a process.
#include <string>

#include "platform/registry.h"

#ifdef TALLYLEAF_UPDATER_BUILD
inline namespace settings_key_updater_build {
#else
inline namespace settings_key_main_build {
#endif

class CSettingsKey {
public:
    CSettingsKey() = default;
    ~CSettingsKey();
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;

#ifdef TALLYLEAF_UPDATER_BUILD
    // True when the path, or its 32-bit view's twin, was opened.
    bool OpenWithFallback(const std::string& subKey);
#else
    // Creates the key with all missing levels, or opens it.
    bool Create(const std::string& subKey);
    bool Open(const std::string& subKey);
#endif

    // False when the REG_SZ value was written, true when that failed.
    bool SetString(const std::string& name, std::string value);

    // True when a value of exactly this name (case counts) holds a non-empty
    // text, which then replaces value; value is untouched otherwise.
    bool FindValue(const std::string& name, std::string& value);

    // The close call's status (ERROR_INVALID_HANDLE when nothing is open).
    win32::LONG Close();

private:
    bool OpenKey(const std::string& subKey, bool create);

    win32::HKEY m_hKey = nullptr;
};

}  // namespace
