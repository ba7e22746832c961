/*
 * Binds the Updater's Update function at run time; m_bLoaded tells callers whether m_pfnUpdate may
 * be called.
 */
#include "app/core/update/updater_library.h"

#include <dlfcn.h>

#include "platform/dynamic_library.h"

namespace {
const char kUpdaterFileName[] = "libupdater.so";
}

void CUpdaterLibrary::Load()
{
    if (m_bLoaded || m_bTried)
        return;
    // Set before the attempt, so that a failed load is not repeated either.
    m_bTried = true;
    m_hModule = platform::OpenLibraryByName(kUpdaterFileName);
    if (!m_hModule)
        return;
    m_pfnUpdate = reinterpret_cast<UpdateFunction>(dlsym(m_hModule, "Update"));
    m_bLoaded = m_pfnUpdate != nullptr;
}

CUpdaterLibrary::~CUpdaterLibrary()
{
    m_bLoaded = false;
    if (m_hModule)
        dlclose(m_hModule);
}
