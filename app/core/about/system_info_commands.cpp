// The website and e-mail report commands.
#include "app/core/about/email_report.h"
#include "app/core/about/link_label.h"
#include "resources/maker_settings.h"
#include "app/core/about/system_info.h"
#include "app/core/tallyleaf_core.h"
#include "app/core/desktop_open.h"

// Told as the link itself tells a click that opened nothing.
void CTallyleafCore::OnWebsite() {
    int result = CLinkLabel::GotoURL(kHomePageAddress);
    if (result <= 32)
        m_ui.MessageBox(CLinkLabel::ErrorText(result) + "\n\n" + kHomePageAddress, "Tallyleaf", MB_OK | MB_ICONWARNING);
}

void CTallyleafCore::OnEmailReport() {
    CSystemInfo info;
    info.Collect();
    OpenOrTell(m_ui, BuildEmailReportAddress(info, kSupportEmailAddress));
}
