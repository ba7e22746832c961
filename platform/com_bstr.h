#pragma once
// BSTR: UTF-16 text preceded by its length in bytes (4 bytes) and followed
// by a zero. Allocated with malloc, so a BSTR made by one library can be
// freed by another. A null BSTR is the empty text.
#include <string>

#include "platform/com_types.h"

namespace win32 {

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length);
void SysFreeString(BSTR text);
std::uint32_t SysStringLen(BSTR text);

// Conversions between BSTRs and byte texts. The UTF-8 reading takes a byte
// that is not part of a valid sequence as Windows-1252, so no byte is lost.
BSTR BstrFromUtf8(const std::string& text);
std::string Utf8FromBstr(BSTR text);
// A plain zero-terminated wide text (no length prefix), such as a name.
std::string Utf8FromOleStr(const OLECHAR* text);
BSTR BstrFromCp1252(const std::string& text);
// Characters that Windows-1252 cannot represent become '?'.
std::string Cp1252FromBstr(BSTR text);

}  // namespace win32
