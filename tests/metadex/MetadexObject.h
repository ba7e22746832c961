#pragma once
// The metadata object made directly, for the tests of the engine.
#include <string>

#include "metadex/MetadexCom.h"
#include "tests/metadex/MetadexTestSupport.h"

namespace metadextest {

// A metadata object made directly, held for one test.
class MetadexObject {
public:
    MetadexObject() : m_impl(new metadex::CMetadexCom) { m_impl->GetInnerUnknown()->AddRef(); }
    ~MetadexObject() { m_impl->GetInnerUnknown()->Release(); }
    MetadexObject(const MetadexObject&) = delete;
    MetadexObject& operator=(const MetadexObject&) = delete;
    metadex::CMetadexCom* operator->() const { return m_impl; }
    // The result text of getMetadexFile.
    std::string GetFile(const std::string& input, const std::string& output) const
    {
        Bstr in(input), out(output), result;
        m_impl->getMetadexFile(in.get(), out.get(), result.out());
        return result.utf8();
    }
    void Put(win32::HRESULT (metadex::CMetadexCom::*put)(win32::BSTR), const std::string& text) const
    {
        Bstr value(text);
        (m_impl->*put)(value.get());
    }

private:
    metadex::CMetadexCom* m_impl;
};

}  // namespace metadextest
