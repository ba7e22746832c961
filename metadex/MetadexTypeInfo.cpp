/*
 * Turns the single list METADEX_COM_MEMBERS into two parallel tables: descriptions for the type
 * information and functions that make the calls. Both expand in the same order, so a member's
 * position in the description is also its index in kCalls. The description carries CallMember with
 * it, which leads from such an index back to a method of the object.
 */
#include "metadex/MetadexTypeInfo.h"

#include "metadex/IMetadexCom.h"

namespace metadex {

namespace {

using namespace win32;

constexpr VARTYPE kFileParams[] = {VT_BSTR, VT_BSTR};
constexpr const char* kFileParamNames[] = {"m_intputFile", "m_outputFile"};
constexpr VARTYPE kLongParam[] = {VT_I4};
constexpr VARTYPE kBstrParam[] = {VT_BSTR};
constexpr const char* kUnnamed[] = {nullptr};

#define METADEX_DESC_METHOD_FILE(id, name, help) {id, DISPATCH_METHOD, #name, help, 2, kFileParams, kFileParamNames, VT_BSTR},
#define METADEX_DESC_PUT_LONG(id, name, help) {id, DISPATCH_PROPERTYPUT, #name, help, 1, kLongParam, kUnnamed, VT_EMPTY},
#define METADEX_DESC_PUT_BSTR(id, name, help) {id, DISPATCH_PROPERTYPUT, #name, help, 1, kBstrParam, kUnnamed, VT_EMPTY},
// A readable and writable property takes two entries, get before put. METADEX_CALL_PROP_BSTR must
// expand to the same two in the same order, or every later index would call the wrong member.
#define METADEX_DESC_PROP_BSTR(id, name, help)                              \
    {id, DISPATCH_PROPERTYGET, #name, help, 0, nullptr, nullptr, VT_BSTR}, \
        METADEX_DESC_PUT_BSTR(id, name, help)
#define METADEX_DESC(kind, id, name, help) METADEX_DESC_##kind(id, name, help)

using Call = HRESULT (*)(IMetadexCom*, const VARIANT*, VARIANT*);

// A BSTR result is handed over as an owned VT_BSTR.
#define METADEX_CALL_METHOD_FILE(name)                                         \
    [](IMetadexCom* object, const VARIANT* args, VARIANT* result) -> HRESULT { \
        result->vt = VT_BSTR;                                                  \
        return object->name(args[0].bstrVal, args[1].bstrVal, &result->bstrVal); \
    },
// The union member is read without a look at vt, so the arguments must already have the types
// given in the description.
#define METADEX_CALL_PUT_LONG(name) \
    [](IMetadexCom* object, const VARIANT* args, VARIANT*) -> HRESULT { return object->put_##name(args[0].lVal); },
#define METADEX_CALL_PUT_BSTR(name) \
    [](IMetadexCom* object, const VARIANT* args, VARIANT*) -> HRESULT { return object->put_##name(args[0].bstrVal); },
#define METADEX_CALL_PROP_BSTR(name)                                     \
    [](IMetadexCom* object, const VARIANT*, VARIANT* result) -> HRESULT { \
        result->vt = VT_BSTR;                                             \
        return object->get_##name(&result->bstrVal);                      \
    },                                                                    \
        METADEX_CALL_PUT_BSTR(name)
#define METADEX_CALL(kind, id, name, help) METADEX_CALL_##kind(name)

const Call kCalls[] = {METADEX_COM_MEMBERS(METADEX_CALL)};

// The index is not checked, and instance must point to the IMetadexCom part of the object, as the
// cast from void* adjusts nothing.
HRESULT CallMember(void* instance, std::uint32_t index, const VARIANT* args, VARIANT* result)
{
    return kCalls[index](static_cast<IMetadexCom*>(instance), args, result);
}

}  // namespace

const InterfaceDesc& MetadexComInterface()
{
    static const InterfaceDesc desc{
        IID_IMetadexCom, "IMetadexCom", "IMetadexCom Interface", {METADEX_COM_MEMBERS(METADEX_DESC)}, CallMember};
    return desc;
}

ITypeInfo* MetadexComTypeInfo()
{
    static CTableTypeInfo info(MetadexComInterface());
    return &info;
}

const TypeLibraryDesc& MetadexTypeLibrary()
{
    static const TypeLibraryDesc library{
        LIBID_MetadexLib, 1, 0, 0x409, "Metadex 1.0 Type Library", {{IID_IMetadexCom, "IMetadexCom"}}};
    return library;
}

}  // namespace metadex
