#pragma once
// The identifiers of the metadata server: its class, its interface and its
// type library. They are the contract with every client.
#include "platform/com_types.h"

namespace metadex {

// {97168875-A0CE-459F-A821-A03272C9F6CC}
inline constexpr win32::GUID LIBID_MetadexLib = {0x97168875, 0xA0CE, 0x459F, {0xA8, 0x21, 0xA0, 0x32, 0x72, 0xC9, 0xF6, 0xCC}};
// {97D24184-7D5E-43B1-8A0C-2146D223C1FF}
inline constexpr win32::CLSID CLSID_MetadexCom = {0x97D24184, 0x7D5E, 0x43B1, {0x8A, 0x0C, 0x21, 0x46, 0xD2, 0x23, 0xC1, 0xFF}};
// {973E0243-C598-45F4-BD3F-B0E53601E459}
inline constexpr win32::IID IID_IMetadexCom = {0x973E0243, 0xC598, 0x45F4, {0xBD, 0x3F, 0xB0, 0xE5, 0x36, 0x01, 0xE4, 0x59}};

}  // namespace metadex
