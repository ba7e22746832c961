#pragma once
// The component interfaces the program and its in-process servers share:
// IUnknown, IDispatch, IClassFactory and a small ITypeInfo, with the
// VARIANT subset that automation calls carry.
#include "platform/com_types.h"

namespace win32 {

inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

using VARTYPE = std::uint16_t;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_VOID = 24;
constexpr VARTYPE VT_HRESULT = 25;
constexpr VARTYPE VT_BYREF = 0x4000;

class IDispatch;

struct VARIANT {
    VARTYPE vt;
    std::uint16_t reserved1, reserved2, reserved3;
    union {
        std::int32_t lVal;
        std::int16_t iVal;
        std::uint8_t bVal;
        std::int16_t boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        std::int32_t* plVal;
        std::int16_t* piVal;
        std::uint8_t* pbVal;
        std::int16_t* pboolVal;
        BSTR* pbstrVal;
    };
};

void VariantInit(VARIANT* value);
// Frees what the value owns (a BSTR, an interface) and makes it VT_EMPTY.
HRESULT VariantClear(VARIANT* value);

constexpr std::uint16_t DISPATCH_METHOD = 1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID MEMBERID_NIL = -1;

// Arguments in reverse order: rgvarg[0] is the last one.
struct DISPPARAMS {
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    std::uint32_t cArgs;
    std::uint32_t cNamedArgs;
};

struct EXCEPINFO {
    std::uint16_t wCode;
    BSTR bstrSource;
    BSTR bstrDescription;
    HRESULT scode;
};

// One member of a dispatch interface, as its type information describes it.
struct FUNCDESC {
    DISPID memid;
    std::uint16_t invkind;               // DISPATCH_METHOD, _PROPERTYGET or _PROPERTYPUT
    const char* name;
    const char* helpString;
    std::uint16_t paramCount;            // [in] parameters
    const VARTYPE* paramTypes;
    const char* const* paramNames;       // null entries for unnamed parameters
    VARTYPE retval;                      // VT_EMPTY when the member has no [out, retval]
};

// The type information of one dual interface: its members, the names and
// help strings, and late-bound calls on an instance of it.
class ITypeInfo : public IUnknown {
public:
    virtual HRESULT GetGuid(GUID* guid) = 0;
    virtual HRESULT GetFuncCount(std::uint32_t* count) = 0;
    virtual HRESULT GetFuncDesc(std::uint32_t index, const FUNCDESC** desc) = 0;
    // MEMBERID_NIL asks for the interface's own name and help string.
    virtual HRESULT GetDocumentation(DISPID memid, BSTR* name, BSTR* helpString) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, std::uint32_t count, DISPID* ids) = 0;
    virtual HRESULT Invoke(void* instance, DISPID memid, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, std::uint32_t* argError) = 0;

protected:
    ~ITypeInfo() = default;
};

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, std::uint32_t count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, std::uint32_t* argError) = 0;

protected:
    ~IDispatch() = default;
};

}  // namespace win32
