/*
 * Sets VARIANTs to empty and gives back what they own, a string or one interface reference.
 */
#include "platform/com_bstr.h"
#include "platform/com_interfaces.h"

namespace win32 {

void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    value->vt = VT_EMPTY;
    value->reserved1 = value->reserved2 = value->reserved3 = 0;
    value->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    switch (value->vt) {
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (value->punkVal)
            value->punkVal->Release();
        break;
    default:
        break;
    }
    // Emptying it drops the stale pointer, so a second clear finds VT_EMPTY and frees nothing
    // twice.
    VariantInit(value);
    return S_OK;
}

}  // namespace win32
