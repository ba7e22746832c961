// The website and e-mail report commands.
#include "app/core/about/email_report.h"
#include "app/core/about/link_label.h"
#include "resources/maker_settings.h"
#include "app/core/about/system_info.h"
#include "app/core/tallyleaf_core.h"
#include "platform/shell_open.h"

// A failure shows nothing here; the link itself reports its own clicks.
void CTallyleafCore::OnWebsite() { CLinkLabel::GotoURL(kHomePageAddress); }

void CTallyleafCore::OnEmailReport() {
    CSystemInfo info;
    info.Collect();
    ShellOpen(BuildEmailReportAddress(info, kSupportEmailAddress));
}
