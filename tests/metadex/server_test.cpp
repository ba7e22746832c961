// The server as clients load it: class factory, module lock count,
// QueryInterface, aggregation, creation through the registry, and
// late-bound calls by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "metadex/IMetadexCom.h"
#include "platform/com_error.h"
#include "platform/com_runtime.h"
#include "tests/metadex/MetadexTestSupport.h"
#include "tests/support/temp_registry.h"

using namespace win32;
using namespace metadextest;
using metadex::IMetadexCom;

namespace {

// Stands for an id the server doesn't know, used both as a class and as an interface.
const IID kOtherIid = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

// The library loaded the way the component runtime loads it.
struct Server {
    Server()
    {
        // RTLD_NOW resolves every function while loading, so a missing one shows here and not in
        // the middle of a test. RTLD_LOCAL keeps the library's symbols from being used by
        // libraries loaded later.
        handle = dlopen(METADEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        getClassObject = reinterpret_cast<DllGetClassObjectFunc>(dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFunc>(dlsym(handle, "DllCanUnloadNow"));
    }
    // Unloads the code, so whatever the library made must be released before this. The tests
    // declare the Server first, which destroys it last.
    ~Server() { dlclose(handle); }
    // The caller gets one reference and has to release it, otherwise canUnloadNow keeps answering
    // S_FALSE.
    IClassFactory* Factory()
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(getClassObject(metadex::CLSID_MetadexCom, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        return factory;
    }
    // The factory is released at once, since the object doesn't need it to live on. The caller
    // owns the object's single reference.
    IMetadexCom* Create()
    {
        IClassFactory* factory = Factory();
        IMetadexCom* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, metadex::IID_IMetadexCom, reinterpret_cast<void**>(&object)), S_OK);
        factory->Release();
        return object;
    }
    void* handle;
    DllGetClassObjectFunc getClassObject;
    DllCanUnloadNowFunc canUnloadNow;
};

// An outer object that aggregates the metadata object.
class Outer final : public IUnknown {
public:
    // Answers for IUnknown itself, which makes this object the identity of the pair, and passes
    // other requests to the inner object. inner must be set before any of those.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++refs; }
    // Counts down but deletes nothing, because the tests keep this object on the stack.
    ULONG Release() override { return --refs; }
    // The inner object's own IUnknown, which doesn't delegate. The reference is owned here and the
    // test releases it by hand.
    IUnknown* inner = nullptr;
    // Starts at 1 for the test itself, so each further count is an interface handed out.
    ULONG refs = 1;
};

}  // namespace

TEST(Server, TheModuleCanUnloadOnlyWhenNoObjectFactoryOrLockIsLeft)
{
    Server server;
    ASSERT_NE(server.handle, nullptr);
    EXPECT_EQ(server.canUnloadNow(), S_OK);

    IClassFactory* factory = server.Factory();
    EXPECT_EQ(server.canUnloadNow(), S_FALSE);
    // The lock has to hold the module after the factory that took it is gone, which the next check
    // shows.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory->Release();
    EXPECT_EQ(server.canUnloadNow(), S_FALSE);
    // A new factory takes the lock back, so the lock count belongs to the module and not to one
    // factory.
    factory = server.Factory();
    EXPECT_EQ(factory->LockServer(0), S_OK);
    factory->Release();
    EXPECT_EQ(server.canUnloadNow(), S_OK);

    IMetadexCom* object = server.Create();
    EXPECT_EQ(server.canUnloadNow(), S_FALSE);
    // A new object has a count of 1, so this goes from 1 to 2 and back to 0, where the object is
    // destroyed and the module is free again.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(server.canUnloadNow(), S_OK);
}

TEST(Server, ClassObjectAndFactoryAnswerOnlyForTheirClassAndInterfaces)
{
    Server server;
    // Starts as a non-null pointer, so finding null after a failed call proves that the call
    // cleared it.
    void* object = &server;
    EXPECT_EQ(server.getClassObject(kOtherIid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(server.getClassObject(metadex::CLSID_MetadexCom, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(server.getClassObject(metadex::CLSID_MetadexCom, IID_IDispatch, &object), E_NOINTERFACE);

    IClassFactory* factory = server.Factory();
    EXPECT_EQ(factory->CreateInstance(nullptr, metadex::IID_IMetadexCom, nullptr), E_POINTER);
    object = &server;
    // Here the class is known but the interface isn't, so creation gets further than an unknown
    // class would and still has to hand back null.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITypeInfo, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    factory->Release();
    // The object of the failed request is gone again.
    EXPECT_EQ(server.canUnloadNow(), S_OK);
}

TEST(Server, QueryInterfaceTable)
{
    Server server;
    IMetadexCom* object = server.Create();
    ASSERT_NE(object, nullptr);
    // The IUnknown pointer is what identifies a COM object, so the loop compares what each
    // interface gives with this one.
    IUnknown* identity = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);

    struct Case {
        IID iid;
        HRESULT result;
    };
    for (const Case& c : {Case{IID_IUnknown, S_OK}, Case{IID_IDispatch, S_OK}, Case{metadex::IID_IMetadexCom, S_OK},
                          Case{IID_IClassFactory, E_NOINTERFACE}, Case{IID_ITypeInfo, E_NOINTERFACE},
                          Case{kOtherIid, E_NOINTERFACE}}) {
        // A filler that isn't null and is not called through: a success overwrites it and a
        // failure must set it to null.
        IUnknown* answer = reinterpret_cast<IUnknown*>(&server);
        EXPECT_EQ(object->QueryInterface(c.iid, reinterpret_cast<void**>(&answer)), c.result) << GuidToString(c.iid);
        if (c.result != S_OK) {
            EXPECT_EQ(answer, nullptr);
            continue;
        }
        IUnknown* sameIdentity = nullptr;
        ASSERT_EQ(answer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&sameIdentity)), S_OK);
        EXPECT_EQ(sameIdentity, identity);
        // Each round returns both references it took, otherwise the final Release below would not
        // reach 0.
        sameIdentity->Release();
        answer->Release();
    }
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    identity->Release();
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(server.canUnloadNow(), S_OK);
}

TEST(Server, AnAggregatedObjectDelegatesToItsOuterObject)
{
    Server server;
    IClassFactory* factory = server.Factory();
    Outer outer;
    void* object = &server;
    // With an outer object, creation must ask for IUnknown. Any other interface would delegate to
    // the outer object and leave it nothing to control the inner one by.
    EXPECT_EQ(factory->CreateInstance(&outer, metadex::IID_IMetadexCom, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    factory->Release();
    // Creation adds no count on the outer object. The outer holds the inner, so a count in return
    // would keep both alive for good.
    EXPECT_EQ(outer.refs, 1u);

    IMetadexCom* metadata = nullptr;
    ASSERT_EQ(outer.QueryInterface(metadex::IID_IMetadexCom, reinterpret_cast<void**>(&metadata)), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the interface counts on the outer object
    IUnknown* identity = nullptr;
    ASSERT_EQ(metadata->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Asking an inner interface for IUnknown gives the outer object, so a client sees one object
    // and not two.
    EXPECT_EQ(identity, &outer);
    identity->Release();
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(metadata->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // One for the test, one for metadata and one for dispatch. The identity was released just
    // before.
    EXPECT_EQ(outer.refs, 3u);
    dispatch->Release();
    metadata->Release();
    EXPECT_EQ(outer.refs, 1u);
    // The outer count is back at 1, but the inner object lives on its own count and still holds
    // the module. Releasing inner ends it.
    EXPECT_EQ(server.canUnloadNow(), S_FALSE);
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(server.canUnloadNow(), S_OK);
}

TEST(Server, CoCreateInstanceFindsTheRegisteredLibrary)
{
    TempRegistry registry;
    TempDir folder;
    const std::string pdf = folder.Write("in.pdf", SamplePdf());
    // comreg writes the library's path into the temporary registry, where CoCreateInstance then
    // looks the class up.
    ASSERT_EQ(RunProgram({COMREG_PROGRAM, METADEX_LIBRARY}), 0);

    IUnknown* unknown = nullptr;
    // The class is registered by now, so this failure comes from the missing CoInitialize alone.
    EXPECT_EQ(CoCreateInstance(metadex::CLSID_MetadexCom, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoCreateInstance(metadex::CLSID_MetadexCom, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    EXPECT_EQ(OleRun(unknown), S_OK);
    IMetadexCom* metadata = nullptr;
    ASSERT_EQ(unknown->QueryInterface(metadex::IID_IMetadexCom, reinterpret_cast<void**>(&metadata)), S_OK);
    // The object lives on through metadata, which holds a reference of its own.
    unknown->Release();

    Bstr input(pdf), output(folder / "out.pdf"), result;
    EXPECT_EQ(metadata->getMetadexFile(input.get(), output.get(), result.out()), S_OK);
    EXPECT_EQ(result.utf8(), "");
    EXPECT_TRUE(std::filesystem::exists(folder / "out.pdf"));
    // Released before CoUninitialize, which may unload the library that holds the object's code.
    metadata->Release();
    CoUninitialize();
}

TEST(Server, CreationFailuresGiveTheSystemTexts)
{
    TempRegistry registry;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IUnknown* unknown = nullptr;
    // The registry is still empty, so the class itself is unknown. Below it is registered with a
    // library that doesn't exist, which must give a different code and text.
    HRESULT hr = CoCreateInstance(metadex::CLSID_MetadexCom, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_STREQ(_com_error(hr).ErrorMessage(), "Class not registered");

    registry.Write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\"
                   "{97D24184-7D5E-43B1-8A0C-2146D223C1FF}\\InprocServer32]\n@=\"/nonexistent/libmetadex.so\"\n\n");
    hr = CoCreateInstance(metadex::CLSID_MetadexCom, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    // HRESULT is signed and failures are negative, so the cast lets the code be compared in its
    // usual form. The low part, 7E or 126, is the Windows error for a module that can't be found.
    EXPECT_EQ(static_cast<std::uint32_t>(hr), 0x8007007Eu);
    EXPECT_STREQ(_com_error(hr).ErrorMessage(), "The specified module could not be found.");
    // Neither failed creation may leave a pointer behind.
    EXPECT_EQ(unknown, nullptr);
    CoUninitialize();
}
