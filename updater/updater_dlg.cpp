/*
 * Runs an update check: finds out from the registry whether one is due, fetches a version from two
 * pages, compares both with the installed one and offers or opens a page. OnInitDialog drives it,
 * CheckForUpdate makes the decisions and Offer acts on the user's answer. The last check's value
 * steers it all: empty means a first run, "0" means never, and otherwise it is a time in seconds.
 * The key is held open only around reads and writes, not during network access or questions.
 */
#include "updater/updater_dlg.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "updater/source_labels.h"
#include "updater/version_text.h"

namespace {

const char kCheckIntervalValue[] = "AdvCheckUpdate";
const char kLastCheckValue[] = "AdvLastUpdateCheck";
const char kKeyPrefix[] = "SOFTWARE\\Quenmark Software\\";
constexpr std::int64_t kSecondsPerDay = 86400;

// The interval in days, read as a 32-bit whole number reads it.
std::int64_t IntervalDays(const std::string& text)
{
    std::int64_t days = ParseWholeNumber(text);
    // The bounds keep the later product with kSecondsPerDay far inside 64 bits, at about 1.9e14 at
    // most.
    return std::clamp<std::int64_t>(days, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

std::int64_t SecondsSince(std::int64_t now, std::int64_t then)
{
    std::int64_t elapsed = 0;
    // The difference overflows upwards only for a negative start time and downwards only for a
    // positive one, so the sign of then picks the limit to return.
    if (__builtin_sub_overflow(now, then, &elapsed))
        return then < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return elapsed;
}

// Compares whole parts only: 3.2 and 3.9 share a major version, 3.9 and 4.0 don't.
bool SameMajor(double a, double b) { return std::trunc(a) == std::trunc(b); }

bool StartsWithCant(const std::string& text) { return text.compare(0, 5, "Can't") == 0; }

}  // namespace

std::string CUpdaterDlg::KeyPath() const { return kKeyPrefix + m_strRegistryKey; }

UpdaterFields CUpdaterDlg::Fields() const
{
    return {m_strProductName, m_strInstalledVersion, m_strStatus, m_strMakerVersion, m_strDownloadSiteVersion};
}

void CUpdaterDlg::WriteFields() { m_services.dialogs.ShowFields(Fields()); }

void CUpdaterDlg::StatusStep(const std::string& text, bool pump)
{
    m_strStatus = text;
    WriteFields();
    if (pump)
        m_services.dialogs.PumpMessages();
}

void CUpdaterDlg::Finish(int result)
{
    // The first result wins. OnInitDialog calls Finish(0) at the end, which must not replace the 1
    // that Offer has set.
    if (m_bEnded)
        return;
    m_bEnded = true;
    m_nResult = result;
}

void CUpdaterDlg::OnInitDialog()
{
    WriteFields();
    if (m_strProductName.empty() || m_strRegistryKey.empty()) {
        Finish(0);
        return;
    }
    try {
        CheckForUpdate();
    } catch (const CheckAborted&) {
        // The exception passes over the Close calls in CheckForUpdate, so the key is closed here.
        m_key.Close();
        return;  // the window stays open with its last texts
    }
    Finish(0);
}

// Needs the key open for writing; the member and the stored value are kept alike.
void CUpdaterDlg::WriteLastCheck(std::int64_t now)
{
    m_strLastCheck = FormatWholeNumber(now);
    m_key.SetString(kLastCheckValue, m_strLastCheck);
}

void CUpdaterDlg::CheckForUpdate()
{
    StatusStep("Get info from registry...");
    if (!m_key.OpenWithFallback(KeyPath())) {
        StatusStep("Failed to get registry info...");
        return;
    }
    m_key.FindValue(kCheckIntervalValue, m_strCheckInterval);
    m_key.FindValue(kLastCheckValue, m_strLastCheck);

    // Offer stores "0" when the user answers Never. A check the user starts goes on all the same,
    // and once it writes the current time below, automatic checks count their interval again.
    if (m_strLastCheck == "0") {
        StatusStep("Never check...");
        if (!m_bUserInitiated) {
            m_key.Close();
            return;
        }
    }
    // An automatic first run only stores the time, so the first real check comes one interval
    // later.
    if (m_strLastCheck.empty()) {
        WriteLastCheck(m_services.clock.Now());
        StatusStep("First time run, so now set for next time...");
        if (!m_bUserInitiated) {
            m_key.Close();
            return;
        }
    }

    StatusStep("Now calculate if ready for updating since last check...");
    const std::int64_t now = m_services.clock.Now();
    const std::int64_t elapsed = SecondsSince(now, ParseWholeNumber(m_strLastCheck));
    const std::int64_t days = IntervalDays(m_strCheckInterval);
    // With 7 days, or 604800 seconds, and 300000 seconds gone, the check isn't due and the text
    // says 3 out of 7. An interval of 0 is due at once unless the stored time lies ahead. The
    // user's own checks don't wait.
    if (elapsed < days * kSecondsPerDay && !m_bUserInitiated) {
        StatusStep("Not ready to check on internet\r\nDone: " + FormatWholeNumber(elapsed / kSecondsPerDay) + " out of " +
                   FormatWholeNumber(days) + " days.");
        m_key.Close();
        return;
    }
    // The check counts from here, before any network access: one that fails
    // or is broken off still waits its interval.
    StatusStep("Ok, ready to check on internet for an update...");
    WriteLastCheck(now);
    m_key.Close();
    WriteFields();

    StatusStep("Get connection...");
    if (GetConnectionType() == "X") {
        StatusStep("Can't update, no internet connection...", false);
        return;
    }

    StatusStep("Download version from website...");
    const std::string makerText = FetchProductPageVersion(m_strProductPage);
    const std::string siteText = FetchDownloadSiteVersion(m_strDownloadPage);
    // One failed page is enough to end the check, even if the other gave a version.
    if (m_bUserInitiated && (StartsWithCant(makerText) || StartsWithCant(siteText))) {
        m_services.dialogs.MessageBox("No internet connection or connection error", MessageIcon::Exclamation);
        return;
    }
    if (makerText.empty() && siteText.empty())
        return;

    const double maker = ParseDecimal(makerText);
    const double site = ParseDecimal(siteText);
    const double installed = ParseDecimal(m_strInstalledVersion);
    // While the maker's page is ahead of the download site, the check is put off and the interval
    // starts anew. With 3.2 against 3.1 nothing is offered, even to a user who has 3.0.
    if (maker > site && !m_bNoDeferral) {
        StatusStep("CNET version is less than QS so don't ask to update yet, try again later.");
        if (m_key.OpenWithFallback(KeyPath())) {
            WriteLastCheck(m_services.clock.Now());
            m_key.Close();
        }
        Finish(0);
        return;
    }
    // The download site goes first when both are newer. From 3.1, a 3.4 is offered, but a 4.0
    // opens the upgrade page without a question and the result stays 0.
    if (installed < site) {
        if (SameMajor(installed, site))
            Offer(true);
        else
            m_services.opener.OpenPage(m_strUpgradePage);
        return;
    }
    // Here the maker's version is also above the site's, so this is reached only with
    // m_bNoDeferral set.
    if (installed < maker) {
        if (SameMajor(installed, maker))
            Offer(false);
        else
            m_services.opener.OpenPage(m_strUpgradePage);
        return;
    }
    if (m_bUserInitiated)
        m_services.dialogs.MessageBox("No updates found, you're on the latest version.", MessageIcon::Exclamation);
}

void CUpdaterDlg::Offer(bool fromDownloadSite)
{
    const std::string text = "A new version of " + m_strProductName + " has been found on " +
                             (fromDownloadSite ? kDownloadSiteSourceLabel : kMakerSourceLabel);
    int answer = m_services.dialogs.RunNewVersionDlg(text, "Do you want to goto the download page now?");
    if (answer == kAnswerUpdate) {
        m_services.opener.OpenPage(fromDownloadSite ? m_strDownloadPage : m_strProductPage);
        Finish(1);
        return;
    }
    // The key was closed before the network access and is opened again to store the answer.
    // Closing the window stores nothing, so the time written at the start of the check stands. If
    // the key can't be opened, the answer is lost but the check still ends with 0.
    if (m_key.OpenWithFallback(KeyPath())) {
        if (answer == kAnswerNever) {
            m_strLastCheck = "0";
            m_key.SetString(kLastCheckValue, m_strLastCheck);
        } else if (answer == kAnswerNotNow || answer == 3) {
            WriteLastCheck(m_services.clock.Now());
        }
        m_key.Close();
    }
    Finish(0);
}
