#pragma once
// The server's module: its lock count and its one class factory.
#include <cstdint>

#include "platform/com_interfaces.h"

namespace metadex {

void ModuleLock();
void ModuleUnlock();
std::int32_t ModuleLockCount();

// The cached class factory of MetadexCom, queried for iid.
win32::HRESULT GetClassFactory(win32::REFIID iid, void** object);

}  // namespace metadex
