#pragma once
// The registry: the Win32 calls the program and its libraries make, over one
// text file in the format of a registry export (see registry_path.h for
// where it lives). HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER both live in it;
// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
//
// Key and value names match without regard to case and keep the spelling
// they were created with; keys and values enumerate in creation order.
// Every call re-reads the file and every change rewrites it whole under a
// lock, so separate processes and separately linked copies of this code
// always agree. Access masks are accepted for shape only: whether a change
// may be made is decided by the file itself (a read-only file answers
// ERROR_ACCESS_DENIED).
//
// Value names and data are bytes (the "A" calls); a null value name means
// the key's default value ("@" in the file).
#include <string>

#include "platform/win32_types.h"

namespace win32 {

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// The predefined roots; these handles need no closing.
extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens subKey below key, creating it and every missing level. disposition
// (optional) receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, REGSAM sam, HKEY* result, DWORD* disposition = nullptr);

// Opens an existing subKey below key (null or "" opens key itself).
LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, REGSAM sam, HKEY* result);

// data may be null to ask only for the type and size. When data is given and
// *cbData is too small, ERROR_MORE_DATA with *cbData set to the size needed.
LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, void* data, DWORD* cbData);

LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD type, const void* data, DWORD cbData);

LSTATUS RegDeleteValue(HKEY key, const char* valueName);

// Deletes subKey below key; a key that still has sub-keys is refused with
// ERROR_ACCESS_DENIED, as on Windows.
LSTATUS RegDeleteKey(HKEY key, const char* subKey);

// *cchName: in, room in name including its terminating zero; out, the length
// of the name without it (also on ERROR_MORE_DATA, the length needed).
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName);

// As RegEnumKeyEx for the name; type, data and cbData as in RegQueryValueEx
// (all three optional).
LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* type, void* data, DWORD* cbData);

LSTATUS RegCloseKey(HKEY key);

// The local registry for a null or empty machine name; other machines are
// not reachable and answer ERROR_BAD_NETPATH.
LSTATUS RegConnectRegistry(const char* machineName, HKEY root, HKEY* result);

// Every call on a registry file that cannot be parsed answers ERROR_BADDB
// and leaves the file as it is. This says why, naming the file and the
// line, for a message (or that the path is a folder); "" when the file can
// be read (or is missing).
std::string RegistryFileProblem();

// Why a change of the registry file is refused ("path: reason", the file
// read-only or its folder not writable), for a message; "" when nothing
// stands in its way.
std::string RegistryFileWriteProblem();

}  // namespace win32
