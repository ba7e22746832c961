#include "metadex/MetadexModule.h"

#include <atomic>
#include <mutex>
#include <new>

#include "metadex/MetadexCom.h"

namespace metadex {

namespace {

using namespace win32;

std::atomic<std::int32_t> g_lockCount{0};

// One factory for the life of the library. The library's own reference is
// the first; while a client holds another, the module stays locked.
class CMetadexClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (++m_refCount == 2)
            ModuleLock();
        return m_refCount;
    }
    ULONG Release() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_refCount > 1 && --m_refCount == 1)
            ModuleUnlock();
        return m_refCount;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // An outer object may only ask for the inner object's own IUnknown.
        if (outer && iid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        CMetadexCom* created = new (std::nothrow) CMetadexCom(outer);
        if (!created)
            return E_OUTOFMEMORY;
        IUnknown* inner = created->GetInnerUnknown();
        inner->AddRef();
        const HRESULT result = inner->QueryInterface(iid, object);
        inner->Release();  // destroys the object when the query failed
        return result;
    }
    HRESULT LockServer(std::int32_t lock) override
    {
        if (lock)
            ModuleLock();
        else
            ModuleUnlock();
        return S_OK;
    }

private:
    std::mutex m_lock;
    ULONG m_refCount = 1;
};

}  // namespace

void ModuleLock() { ++g_lockCount; }
void ModuleUnlock() { --g_lockCount; }
std::int32_t ModuleLockCount() { return g_lockCount; }

HRESULT GetClassFactory(REFIID iid, void** object)
{
    static CMetadexClassFactory factory;
    return factory.QueryInterface(iid, object);
}

}  // namespace metadex
