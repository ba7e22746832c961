/*
 * Describes an interface from the table in m_desc and makes late-bound calls on it. A caller
 * typically turns a name into a member id with GetIDsOfNames and passes that id to Invoke. Invoke
 * finds the table entry, checks the named arguments and the count, converts each argument with
 * Coerce and hands the call to m_desc.call. The order of the table matters, because m_desc.call
 * receives the member's index and not its id.
 */
#include "platform/com_type_info.h"

#include <cctype>
#include <string>

#include "platform/com_bstr.h"

namespace win32 {

namespace {

// Compares without regard to case, byte by byte in UTF-8. A null on either side is no match, which
// also covers unnamed parameters.
bool SameName(const char* name, LPOLESTR wanted)
{
    if (!name || !wanted)
        return false;
    const std::string text = Utf8FromOleStr(wanted);
    size_t i = 0;
    for (; name[i] && i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(text[i])))
            return false;
    return !name[i] && i == text.size();
}

// Reads an argument as the member's parameter type; false when it cannot be.
bool Coerce(const VARIANT& source, VARTYPE type, VARIANT& target)
{
    VariantInit(&target);
    const bool byRef = (source.vt & VT_BYREF) != 0;
    // An argument of type 0x4003 is a VT_I4 passed by reference: its base is 3 and the value is
    // read through the pointer.
    const VARTYPE base = static_cast<VARTYPE>(source.vt & ~VT_BYREF);
    // The pointers share the union's storage, so testing plVal covers whichever one the argument
    // holds.
    if (byRef && !source.plVal)
        return false;
    if (type == VT_BSTR) {
        if (base != VT_BSTR)
            return false;
        target.vt = VT_BSTR;
        // The text is borrowed from the caller's argument and not copied, so target must not be
        // cleared.
        target.bstrVal = byRef ? *source.pbstrVal : source.bstrVal;
        return true;
    }
    if (type == VT_I4) {
        target.vt = VT_I4;
        // Smaller numbers are widened with their sign: a VT_I2 or VT_BOOL of -1 stays -1, while
        // VT_UI1 gives 0 to 255.
        switch (base) {
        case VT_I4: target.lVal = byRef ? *source.plVal : source.lVal; return true;
        case VT_I2: target.lVal = byRef ? *source.piVal : source.iVal; return true;
        case VT_BOOL: target.lVal = byRef ? *source.pboolVal : source.boolVal; return true;
        case VT_UI1: target.lVal = byRef ? *source.pbVal : source.bVal; return true;
        default: return false;
        }
    }
    // A parameter declared with any type but VT_BSTR or VT_I4 is refused, even if the argument has
    // that same type.
    return false;
}

// Checks the named arguments: a property put takes its value as the one
// named DISPID_PROPERTYPUT; other members take none.
HRESULT CheckNamedArgs(const FUNCDESC& member, const DISPPARAMS& params)
{
    if (member.invkind == DISPATCH_PROPERTYPUT) {
        if (params.cNamedArgs != 1 || !params.rgdispidNamedArgs || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        return S_OK;
    }
    return params.cNamedArgs == 0 ? S_OK : DISP_E_NONAMEDARGS;
}

}  // namespace

HRESULT CTableTypeInfo::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_ITypeInfo)
        return E_NOINTERFACE;
    *object = static_cast<ITypeInfo*>(this);
    return S_OK;
}

HRESULT CTableTypeInfo::GetGuid(GUID* guid)
{
    if (!guid)
        return E_POINTER;
    *guid = m_desc.iid;
    return S_OK;
}

HRESULT CTableTypeInfo::GetFuncCount(std::uint32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = static_cast<std::uint32_t>(m_desc.members.size());
    return S_OK;
}

// The caller gets a pointer into the table, not a copy, and must not free it. Indexes start at 0,
// and one past the end gives TYPE_E_ELEMENTNOTFOUND.
HRESULT CTableTypeInfo::GetFuncDesc(std::uint32_t index, const FUNCDESC** desc)
{
    if (!desc)
        return E_POINTER;
    *desc = nullptr;
    if (index >= m_desc.members.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *desc = &m_desc.members[index];
    return S_OK;
}

HRESULT CTableTypeInfo::GetDocumentation(DISPID memid, BSTR* name, BSTR* helpString)
{
    const char* foundName = nullptr;
    const char* foundHelp = nullptr;
    if (memid == MEMBERID_NIL) {
        foundName = m_desc.name;
        foundHelp = m_desc.helpString;
    } else {
        // The first entry with the id wins, so when a property's get and put share an id, the
        // earlier one supplies the texts.
        for (const FUNCDESC& member : m_desc.members) {
            if (member.memid == memid) {
                foundName = member.name;
                foundHelp = member.helpString;
                break;
            }
        }
        if (!foundName)
            return TYPE_E_ELEMENTNOTFOUND;
    }
    // Either output may be null if it is not wanted. The caller owns the BSTRs and frees them with
    // SysFreeString.
    if (name)
        *name = BstrFromUtf8(foundName);
    if (helpString)
        *helpString = BstrFromUtf8(foundHelp);
    return S_OK;
}

HRESULT CTableTypeInfo::GetIDsOfNames(LPOLESTR* names, std::uint32_t count, DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return E_INVALIDARG;
    // Every id is set before the search, so names that are not found read as DISPID_UNKNOWN after
    // a failure.
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const FUNCDESC* found = nullptr;
    for (const FUNCDESC& member : m_desc.members) {
        // The first name is the member; the others are names of its parameters.
        if (SameName(member.name, names[0])) {
            found = &member;
            ids[0] = member.memid;
            break;
        }
    }
    if (!found)
        return DISP_E_UNKNOWNNAME;
    HRESULT result = S_OK;
    for (std::uint32_t i = 1; i < count; ++i) {
        // A parameter's id is its position in the declaration, so the third one gets 2. An unknown
        // name does not end the outer loop, and the names after it are still resolved.
        for (std::uint16_t p = 0; p < found->paramCount; ++p)
            if (found->paramNames && SameName(found->paramNames[p], names[i]))
                ids[i] = p;
        if (ids[i] == DISPID_UNKNOWN)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT CTableTypeInfo::Invoke(void* instance, DISPID memid, std::uint16_t flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO*, std::uint32_t* argError)
{
    if (!instance || !params)
        return E_POINTER;
    // A put is asked for on its own; a get and a method may be asked for
    // together, as script hosts do.
    const std::uint16_t wanted = (flags & DISPATCH_PROPERTYPUT) ? DISPATCH_PROPERTYPUT
                                                                 : (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET));
    const FUNCDESC* member = nullptr;
    std::uint32_t index = 0;
    for (; index < m_desc.members.size(); ++index) {
        // The get and the put of a property can share an id, and invkind tells them apart. With
        // flags 3, the first entry that is a method or a get is taken.
        if (m_desc.members[index].memid == memid && (m_desc.members[index].invkind & wanted)) {
            member = &m_desc.members[index];
            break;
        }
    }
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    const HRESULT named = CheckNamedArgs(*member, *params);
    if (FAILED(named))
        return named;
    // The count must match exactly; there are no optional arguments.
    if (params->cArgs != member->paramCount || (params->cArgs && !params->rgvarg))
        return DISP_E_BADPARAMCOUNT;

    std::vector<VARIANT> args(member->paramCount);
    for (std::uint32_t i = 0; i < member->paramCount; ++i) {
        // The arguments arrive in reverse: with two of them, parameter 0 is read from rgvarg[1]
        // and parameter 1 from rgvarg[0]. The value of a property put at rgvarg[0] thus becomes
        // the last parameter.
        const std::uint32_t position = params->cArgs - 1 - i;
        if (!Coerce(params->rgvarg[position], member->paramTypes[i], args[i])) {
            // The position reported is the one in rgvarg, not the parameter's place in the
            // declaration.
            if (argError)
                *argError = position;
            return DISP_E_TYPEMISMATCH;
        }
    }
    VARIANT value;
    VariantInit(&value);
    // A member without a return value gets a null pointer, and value then stays VT_EMPTY.
    const HRESULT hr = m_desc.call(instance, index, args.data(), member->retval == VT_EMPTY ? nullptr : &value);
    // The plain copy hands over whatever value owns, so it is not cleared here. The old content of
    // result is overwritten without being freed. When the call fails or no result is wanted,
    // VariantClear frees the value instead.
    if (SUCCEEDED(hr) && result) {
        *result = value;
    } else {
        VariantClear(&value);
    }
    return hr;
}

}  // namespace win32
