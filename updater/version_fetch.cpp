// The two version sources: the maker's product page and the download site.
#include <string>

#include "updater/http_page_reader.h"
#include "updater/updater_dlg.h"
#include "updater/version_text.h"

namespace {
const char kConnectionFailure[] = "Can't connect to internet, check connection\r\n";
// The maker's page shows no version this high; such a number is noise.
constexpr double kMakerVersionCap = 9.0;
}  // namespace

struct CUpdaterDlg::VersionSource {
    const char* connecting;
    const char* downloading;
    const VersionMarkers& markers;
    bool capped;
    std::string CUpdaterDlg::*field;
};

// Follows the page's answer and chunks with the status steps of a fetch.
class CUpdaterDlg::VersionPageListener : public PageListener {
public:
    VersionPageListener(CUpdaterDlg& dlg, const VersionSource& source) : m_dlg(dlg), m_source(source) {}

    void OnAnswer(long statusCode) override
    {
        m_dlg.StatusStep(m_source.downloading);
        if (statusCode != 200) {
            m_dlg.StatusStep("Unable to connect, try again later.");
            m_dlg.WriteFields();
        }
    }

    bool OnChunk(const char* bytes, std::size_t size) override
    {
        // The chunk after the one with the marker is read but not looked at.
        if (m_found)
            return false;
        const std::string text(bytes, size);  // searched up to its first zero byte
        if (auto found = FindMarkedVersion(text.c_str(), m_source.markers)) {
            m_found = true;
            version = *found;
            if (m_source.capped && version >= kMakerVersionCap)
                version = 0.0;
        }
        m_dlg.*m_source.field = FormatVersion(version);
        m_dlg.StatusStep("Found version: " + FormatVersion(version));
        return true;
    }

    double version = 0.0;

private:
    CUpdaterDlg& m_dlg;
    const VersionSource& m_source;
    bool m_found = false;
};

std::string CUpdaterDlg::FetchProductPageVersion(const std::string& address)
{
    static const VersionSource source{"Connecting QS...", "Downloading QS...", ProductPageMarkers(), true,
                                      &CUpdaterDlg::m_strMakerVersion};
    return FetchVersion(address, source);
}

std::string CUpdaterDlg::FetchDownloadSiteVersion(const std::string& address)
{
    static const VersionSource source{"Connecting CNET...", "Downloading CNET...", DownloadSiteMarkers(), false,
                                      &CUpdaterDlg::m_strDownloadSiteVersion};
    return FetchVersion(address, source);
}

std::string CUpdaterDlg::FetchVersion(const std::string& address, const VersionSource& source)
{
    StatusStep("Initilizing...");
    HttpPageReader reader(m_services.limits);
    if (!reader.SetAddress(address)) {
        StatusStep(kConnectionFailure);
        return kConnectionFailure;
    }
    StatusStep(source.connecting);
    VersionPageListener listener(*this, source);
    switch (reader.Read(listener)) {
    case HttpPageReader::Outcome::SendFailed:
        StatusStep(kConnectionFailure);
        return kConnectionFailure;
    case HttpPageReader::Outcome::ReadFailed:
        m_services.dialogs.MessageBox(reader.FailureText(), MessageIcon::Stop);
        throw CheckAborted{};
    case HttpPageReader::Outcome::Read:
        break;
    }
    StatusStep("Done");
    return listener.version > 0.0 ? this->*source.field : std::string();
}
