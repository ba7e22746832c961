// The Updater library, loaded at the first check and freed with the main
// window. It is loaded late because it brings the window toolkit with it,
// which unattended and console runs never need. A library that is missing
// or lacks its export is never called.
#pragma once

class CUpdaterLibrary {
public:
    using UpdateFunction = int (*)(const char* productName, const char* installedVersion, const char* registryKey,
                                   const char* productPage, const char* downloadPage, const char* upgradePage,
                                   int userInitiated, int noDeferral);

    CUpdaterLibrary() = default;
    virtual ~CUpdaterLibrary();
    CUpdaterLibrary(const CUpdaterLibrary&) = delete;
    CUpdaterLibrary& operator=(const CUpdaterLibrary&) = delete;

    // Loads the library and binds Update; tried once.
    void Load();

    bool m_bLoaded = false;  // loaded, and Update is bound
    void* m_hModule = nullptr;
    UpdateFunction m_pfnUpdate = nullptr;

private:
    bool m_bTried = false;
};
