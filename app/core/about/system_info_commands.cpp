// The website and e-mail report commands.
#include "app/core/about/email_report.h"
#include "app/core/about/system_info.h"
#include "app/core/tallyleaf_core.h"
#include "resources/maker_settings.h"

void CTallyleafCore::OnWebsite() { m_ui.OpenWithDesktop(kHomePageAddress); }

// The facts are gathered anew for each report, and info is needed only until its texts are joined
// into the address.
void CTallyleafCore::OnEmailReport() {
    CSystemInfo info;
    info.Collect();
    m_ui.OpenWithDesktop(BuildEmailReportAddress(info, kSupportEmailAddress));
}
