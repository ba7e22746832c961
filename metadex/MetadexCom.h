#pragma once
// The metadata object: its settings, set through the properties, and
// getMetadexFile, which runs the metadata job on one file or on every line
// of a list file.
#include <string>

#include "metadex/IMetadexCom.h"
#include "metadex/MetadataJob.h"

namespace metadex {

class CMetadexCom final : public IMetadexCom {
public:
    // outer: the controlling object when this one is aggregated, else null.
    explicit CMetadexCom(win32::IUnknown* outer = nullptr);
    ~CMetadexCom();

    // The non-delegating IUnknown, which owns the object's lifetime.
    win32::IUnknown* GetInnerUnknown() { return &m_inner; }

    // IUnknown, delegated to the controlling object.
    win32::HRESULT QueryInterface(win32::REFIID iid, void** object) override;
    win32::ULONG AddRef() override;
    win32::ULONG Release() override;

    // IDispatch, answered from the member table.
    win32::HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    win32::HRESULT GetTypeInfo(std::uint32_t index, win32::LCID lcid, win32::ITypeInfo** info) override;
    win32::HRESULT GetIDsOfNames(win32::REFIID iid, win32::LPOLESTR* names, std::uint32_t count, win32::LCID lcid,
                                 win32::DISPID* ids) override;
    win32::HRESULT Invoke(win32::DISPID member, win32::REFIID iid, win32::LCID lcid, std::uint16_t flags,
                          win32::DISPPARAMS* params, win32::VARIANT* result, win32::EXCEPINFO* exception,
                          std::uint32_t* argError) override;

    // IMetadexCom
    win32::HRESULT getMetadexFile(win32::BSTR m_intputFile, win32::BSTR m_outputFile, win32::BSTR* pVal) override;
    win32::HRESULT put_removeInfo(std::int32_t newVal) override;
    win32::HRESULT put_strImport(win32::BSTR newVal) override;
    win32::HRESULT put_strImportXmp(win32::BSTR newVal) override;
    win32::HRESULT put_removeXmp(std::int32_t newVal) override;
    win32::HRESULT put_strExport(win32::BSTR newVal) override;
    win32::HRESULT put_strExportXmp(win32::BSTR newVal) override;
#define METADEX_TEXT_PROPERTY(name)                              \
    win32::HRESULT get_##name(win32::BSTR* pVal) override;     \
    win32::HRESULT put_##name(win32::BSTR newVal) override;
    METADEX_TEXT_PROPERTY(title)
    METADEX_TEXT_PROPERTY(author)
    METADEX_TEXT_PROPERTY(subject)
    METADEX_TEXT_PROPERTY(keywords)
    METADEX_TEXT_PROPERTY(producer)
    METADEX_TEXT_PROPERTY(created)
    METADEX_TEXT_PROPERTY(modified)
    METADEX_TEXT_PROPERTY(appliaction)
#undef METADEX_TEXT_PROPERTY

    void ResetSettings();
    // List mode; false when input is no list (and nothing was done).
    bool ProcessFileList(const std::string& input, const std::string& option);
    // One run of the metadata job; false with message set on failure.
    bool ProcessFile(const std::string& inputPath, const std::string& outputPath);
    void CopySettingsToJob(const std::string& inputPath, const std::string& outputPath, CMetadataJob& job) const;

private:
    class CInnerUnknown final : public win32::IUnknown {
    public:
        explicit CInnerUnknown(CMetadexCom& owner) : m_owner(owner) {}
        win32::HRESULT QueryInterface(win32::REFIID iid, void** object) override;
        win32::ULONG AddRef() override;
        win32::ULONG Release() override;

    private:
        CMetadexCom& m_owner;
    };

    win32::HRESULT PutPath(std::string& field, win32::BSTR value);
    win32::HRESULT PutText(std::string& field, win32::BSTR value);

    CInnerUnknown m_inner;
    win32::IUnknown* m_outer;
    win32::ULONG m_refCount = 0;

    bool removeInfo = false;
    bool removeXmp = true;
    // Paths in UTF-8, of any length.
    std::string strExport, strExportXmp, strImport, strImportXmp;
    // UTF-8 texts of at most 254 characters.
    std::string title, author, subject, keywords, producer, created, modified, appliaction;
    std::string message;
};

}  // namespace metadex
