/*
 * Binds the colour library at run time, so a missing library or a missing required export only
 * leaves loaded false.
 */
#include "app/core/count/huewell_library.h"

#include <dlfcn.h>

#include "app/core/about/system_info.h"
#include "platform/dynamic_library.h"

namespace {
const char kHuewellFileName[] = "libhuewell.so";
}

CHuewellLibrary::CHuewellLibrary()
{
    if (!CSystemInfo::IsXpOrLater())
        return;
    module = platform::OpenLibraryByName(kHuewellFileName);
    if (!module)
        return;
    auto add = reinterpret_cast<PageFunction>(dlsym(module, "AddPageToGrayList"));
    auto judge = reinterpret_cast<PageFunction>(dlsym(module, "isColor"));
    ForgetDocument = reinterpret_cast<void (*)()>(dlsym(module, "ForgetDocument"));
    // ForgetDocument is not part of this test, so a library without it still counts as loaded; the
    // pointer just stays null.
    if (add && judge) {
        AddPageToGrayList = add;
        isColor = judge;
        loaded = true;
    }
}

CHuewellLibrary::~CHuewellLibrary()
{
    loaded = false;
    if (module)
        dlclose(module);
}
