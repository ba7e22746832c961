/*
 * Turns one member list into the abstract interface that clients call through. METADEX_COM_MEMBERS
 * hands METADEX_DECLARE its entries, and the kind of an entry picks the macro that declares its
 * pure virtual functions. The order of the list is thus the order of the vtable, so moving an
 * entry breaks clients already built.
 */
#pragma once
// The dual interface of the metadata object, as clients call it.
#include "metadex/MetadexIds.h"
#include "metadex/MetadexMembers.h"
#include "platform/com_interfaces.h"

namespace metadex {

#define METADEX_DECLARE_METHOD_FILE(name) \
    virtual win32::HRESULT name(win32::BSTR m_intputFile, win32::BSTR m_outputFile, win32::BSTR* pVal) = 0;
#define METADEX_DECLARE_PUT_LONG(name) virtual win32::HRESULT put_##name(std::int32_t newVal) = 0;
#define METADEX_DECLARE_PUT_BSTR(name) virtual win32::HRESULT put_##name(win32::BSTR newVal) = 0;
#define METADEX_DECLARE_PROP_BSTR(name)                         \
    virtual win32::HRESULT get_##name(win32::BSTR* pVal) = 0; \
    virtual win32::HRESULT put_##name(win32::BSTR newVal) = 0;
#define METADEX_DECLARE(kind, dispid, name, help) METADEX_DECLARE_##kind(name)

class IMetadexCom : public win32::IDispatch {
public:
    METADEX_COM_MEMBERS(METADEX_DECLARE)

protected:
    // Protected, so that no client can delete the object through this interface.
    ~IMetadexCom() = default;
};

#undef METADEX_DECLARE
#undef METADEX_DECLARE_METHOD_FILE
#undef METADEX_DECLARE_PUT_LONG
#undef METADEX_DECLARE_PUT_BSTR
#undef METADEX_DECLARE_PROP_BSTR

}  // namespace metadex
