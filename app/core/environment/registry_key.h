#pragma once
// One registry key at a time, with the root it was opened under and the
// error code of the last operation; the environment writer's registry class.
// Its one-shot operations open a key, do one thing and close it again.
#include "platform/registry.h"

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens (or with create, creates) subKey below root, on the named machine
    // when one is given. Whatever the object held is closed first.
    bool Open(const char* subKey, bool create, win32::HKEY root, const char* machine);
    void Close();
    bool Connect(win32::HKEY root, const char* machine);

    // Operations on the open key.
    bool QueryValueInfo(const char* name, win32::DWORD& size, win32::DWORD& type);
    bool QueryValue(const char* name, void* data, win32::DWORD& size);
    // The text, always ended by a zero within the buffer; size in: the
    // buffer's room, out: the bytes stored with that zero.
    bool QueryString(const char* name, char* text, win32::DWORD& size);
    bool SetValue(const char* name, const void* data, win32::DWORD size, win32::DWORD type);
    bool SetString(const char* name, const void* data, win32::DWORD size);
    bool SetExpandString(const char* name, const void* data, win32::DWORD size);
    bool DeleteValue(const char* name);

    // One-shot operations.
    win32::DWORD GetValueSize(const char* subKey, const char* name, win32::HKEY root, const char* machine);
    bool WriteString(const char* subKey, const char* name, const void* data, win32::DWORD size, bool create,
                     bool keepOpen, win32::HKEY root, const char* machine);
    bool WriteExpandString(const char* subKey, const char* name, const void* data, win32::DWORD size, bool create,
                           bool keepOpen, win32::HKEY root, const char* machine);
    bool ReadString(const char* subKey, const char* name, char* text, win32::DWORD size, bool keepOpen,
                    win32::HKEY root, const char* machine);
    bool DeleteKeyValue(const char* subKey, const char* name, bool keepOpen, win32::HKEY root, const char* machine);

    win32::LONG LastError() const { return m_lError; }
    bool IsOpen() const { return m_hOpenKey != nullptr; }

private:
    bool Fail(win32::LONG error);
    bool Succeed();
    bool Check(win32::LONG status);
    // Ends a one-shot operation: closes unless keepOpen, keeps the result.
    bool Finish(bool succeeded, bool keepOpen);
    template <typename KeyOperation>
    bool OneShot(const char* subKey, const char* name, const void* data, bool create, bool keepOpen,
                   win32::HKEY root, const char* machine, KeyOperation operation);

    win32::LONG m_lError = 0;
    win32::HKEY m_hOpenKey = nullptr;
    win32::HKEY m_hRoot = nullptr;
    bool m_bRemote = false;
};
