#pragma once
// Type information made from a table of an interface's members: names,
// dispatch ids, parameter types and help strings. It answers
// GetIDsOfNames and turns a late-bound Invoke into a call through the
// table's member calls, so a call by name and a direct call run the same
// code.
#include <vector>

#include "platform/com_interfaces.h"

namespace win32 {

// Calls member number index of the table on instance. args holds the [in]
// arguments in declaration order, each already of its declared type (the
// BSTRs are borrowed); result receives the [out, retval] value when the
// member has one.
using MemberCall = HRESULT (*)(void* instance, std::uint32_t index, const VARIANT* args, VARIANT* result);

struct InterfaceDesc {
    IID iid;
    const char* name;
    const char* helpString;
    std::vector<FUNCDESC> members;
    MemberCall call;
};

// Lives as long as the description it is made from; its reference count is
// kept for shape only.
class CTableTypeInfo final : public ITypeInfo {
public:
    explicit CTableTypeInfo(const InterfaceDesc& desc) : m_desc(desc) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT GetGuid(GUID* guid) override;
    HRESULT GetFuncCount(std::uint32_t* count) override;
    HRESULT GetFuncDesc(std::uint32_t index, const FUNCDESC** desc) override;
    HRESULT GetDocumentation(DISPID memid, BSTR* name, BSTR* helpString) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, std::uint32_t count, DISPID* ids) override;
    HRESULT Invoke(void* instance, DISPID memid, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, std::uint32_t* argError) override;

private:
    const InterfaceDesc& m_desc;
};

}  // namespace win32
