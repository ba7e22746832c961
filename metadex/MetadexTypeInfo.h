#pragma once
// The type information of IMetadexCom and what the type library says about
// itself, both made from the member list.
#include "platform/com_registrar.h"
#include "platform/com_type_info.h"

namespace metadex {

const win32::InterfaceDesc& MetadexComInterface();
win32::ITypeInfo* MetadexComTypeInfo();
const win32::TypeLibraryDesc& MetadexTypeLibrary();

}  // namespace metadex
