/*
 * Holds one open registry key, plus the connection to another machine's root when there is one,
 * and records outcomes in m_lError. Callers either open a key and then query, set or delete values
 * on it, or use the one-call methods, which go through OneShot to open, act and close. Opening
 * releases whatever was held before, and the destructor releases the rest.
 */
#include "app/core/environment/registry_key.h"

#include <cstring>
#include <vector>

using namespace win32;

CRegistryKey::~CRegistryKey()
{
    Close();
}

bool CRegistryKey::Fail(LONG error)
{
    m_lError = error;
    return false;
}

bool CRegistryKey::Succeed()
{
    m_lError = ERROR_SUCCESS;
    return true;
}

bool CRegistryKey::Check(LONG status)
{
    return status == ERROR_SUCCESS ? Succeed() : Fail(status);
}

bool CRegistryKey::Open(const char* subKey, bool create, HKEY root, const char* machine)
{
    if (!subKey)
        return Fail(ERROR_BAD_ARGUMENTS);
    // Must come before the handles are overwritten, or the earlier key and remote root would leak.
    // A null subKey returns sooner and leaves the current key open.
    Close();
    if (machine) {
        if (!Connect(root, machine))
            return false;
    } else {
        // This root belongs to the caller; m_bRemote is false after Close, so it will not be
        // closed here.
        m_hRoot = root;
    }
    LONG status = create ? RegCreateKeyEx(m_hRoot, subKey, KEY_ALL_ACCESS, &m_hOpenKey)
                         : RegOpenKeyEx(m_hRoot, subKey, KEY_ALL_ACCESS, &m_hOpenKey);
    // A null handle is how the other methods recognise that no key is open.
    if (status != ERROR_SUCCESS)
        m_hOpenKey = nullptr;
    return Check(status);
}

void CRegistryKey::Close()
{
    if (m_hOpenKey) {
        RegCloseKey(m_hOpenKey);
        m_hOpenKey = nullptr;
    }
    // Only a root obtained by Connect is closed, and only after the key opened beneath it.
    if (m_bRemote) {
        RegCloseKey(m_hRoot);
        m_hRoot = nullptr;
    }
    m_bRemote = false;
}

bool CRegistryKey::Connect(HKEY root, const char* machine)
{
    LONG status = RegConnectRegistry(machine, root, &m_hRoot);
    // Set only on success, so that Close does not release a root that was never connected.
    m_bRemote = status == ERROR_SUCCESS;
    return Check(status);
}

bool CRegistryKey::QueryValueInfo(const char* name, DWORD& size, DWORD& type)
{
    if (!name)
        return Fail(ERROR_BAD_ARGUMENTS);
    if (!m_hOpenKey)
        return Fail(ERROR_INVALID_HANDLE);
    // Passing no data buffer asks for the type and the size in bytes alone.
    return Check(RegQueryValueEx(m_hOpenKey, name, &type, nullptr, &size));
}

bool CRegistryKey::QueryValue(const char* name, void* data, DWORD& size)
{
    if (!name || !data)
        return Fail(ERROR_BAD_ARGUMENTS);
    if (!m_hOpenKey)
        return Fail(ERROR_INVALID_HANDLE);
    return Check(RegQueryValueEx(m_hOpenKey, name, nullptr, data, &size));
}

// Reads into a private buffer, then copies the text with its ending zero. On success size becomes
// the text length plus one.
bool CRegistryKey::QueryString(const char* name, char* text, DWORD& size)
{
    if (!name || !text)
        return Fail(ERROR_BAD_ARGUMENTS);
    // The extra byte keeps the buffer non-null even for size 0, since QueryValue refuses a null
    // pointer.
    std::vector<char> stored(static_cast<std::size_t>(size) + 1, '\0');
    DWORD storedSize = size;
    // A failure here leaves the caller's size unchanged, because only the local copy was passed
    // on.
    if (!QueryValue(name, stored.data(), storedSize))
        return false;
    // The stored bytes need not end with a zero; the caller's text always does.
    std::size_t length = strnlen(stored.data(), storedSize);
    // Four stored bytes "abcd" without a zero, read with size 4, need 4 + 1 = 5, so the call fails
    // and size reports 5. With "abc" and its zero, 3 + 1 = 4 fits.
    if (length + 1 > size) {
        size = static_cast<DWORD>(length + 1);
        return Fail(ERROR_MORE_DATA);
    }
    std::memcpy(text, stored.data(), length);
    text[length] = '\0';
    size = static_cast<DWORD>(length + 1);
    return Succeed();
}

bool CRegistryKey::SetValue(const char* name, const void* data, DWORD size, DWORD type)
{
    if (!name || !data)
        return Fail(ERROR_BAD_ARGUMENTS);
    if (!m_hOpenKey)
        return Fail(ERROR_INVALID_HANDLE);
    // The size counts bytes and is passed on as given, so callers storing text include the ending
    // zero themselves.
    return Check(RegSetValueEx(m_hOpenKey, name, type, data, size));
}

bool CRegistryKey::SetString(const char* name, const void* data, DWORD size)
{
    return SetValue(name, data, size, REG_SZ);
}

bool CRegistryKey::SetExpandString(const char* name, const void* data, DWORD size)
{
    return SetValue(name, data, size, REG_EXPAND_SZ);
}

bool CRegistryKey::DeleteValue(const char* name)
{
    if (!name)
        return Fail(ERROR_BAD_ARGUMENTS);
    if (!m_hOpenKey)
        return Fail(ERROR_INVALID_HANDLE);
    return Check(RegDeleteValue(m_hOpenKey, name));
}

bool CRegistryKey::Finish(bool succeeded, bool keepOpen)
{
    if (!keepOpen)
        Close();
    // Failure returns plain false because the operation has already recorded its code, and Close
    // does not change it.
    return succeeded ? Succeed() : false;
}

// Returns 0 for an empty value as well as for a failure. The status of the query itself is not
// recorded, so m_lError tells only of bad arguments or a failed open.
DWORD CRegistryKey::GetValueSize(const char* subKey, const char* name, HKEY root, const char* machine)
{
    if (!subKey || !name) {
        Fail(ERROR_BAD_ARGUMENTS);
        return 0;
    }
    if (!Open(subKey, false, root, machine))
        return 0;
    DWORD size = 0;
    LONG status = RegQueryValueEx(m_hOpenKey, name, nullptr, nullptr, &size);
    // ERROR_MORE_DATA counts as an answer too, since the needed size is delivered with it.
    DWORD result = (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) ? size : 0;
    Close();
    return result;
}

// Shared path of the one-call methods. Null arguments are refused before anything is closed, so
// such a call leaves the current key alone. The operation runs on the key just opened, and
// keepOpen leaves that key for further calls.
template <typename KeyOperation>
bool CRegistryKey::OneShot(const char* subKey, const char* name, const void* data, bool create, bool keepOpen,
                             HKEY root, const char* machine, KeyOperation operation)
{
    if (!subKey || !name || !data)
        return Fail(ERROR_BAD_ARGUMENTS);
    Close();
    if (!Open(subKey, create, root, machine))
        return false;
    return Finish(operation(), keepOpen);
}

bool CRegistryKey::WriteString(const char* subKey, const char* name, const void* data, DWORD size, bool create,
                               bool keepOpen, HKEY root, const char* machine)
{
    return OneShot(subKey, name, data, create, keepOpen, root, machine,
                     [&] { return SetString(name, data, size); });
}

bool CRegistryKey::WriteExpandString(const char* subKey, const char* name, const void* data, DWORD size,
                                     bool create, bool keepOpen, HKEY root, const char* machine)
{
    return OneShot(subKey, name, data, create, keepOpen, root, machine,
                     [&] { return SetExpandString(name, data, size); });
}

// The size is a copy, so a text that does not fit shows only as ERROR_MORE_DATA, without the
// length needed.
bool CRegistryKey::ReadString(const char* subKey, const char* name, char* text, DWORD size, bool keepOpen, HKEY root,
                              const char* machine)
{
    return OneShot(subKey, name, text, false, keepOpen, root, machine,
                     [&] { return QueryString(name, text, size); });
}

bool CRegistryKey::DeleteKeyValue(const char* subKey, const char* name, bool keepOpen, HKEY root,
                                  const char* machine)
{
    // OneShot refuses null data, and a deletion has none to give, so a non-null placeholder is
    // passed.
    const char* noData = "";
    return OneShot(subKey, name, noData, false, keepOpen, root, machine, [&] { return DeleteValue(name); });
}
