// The About box and the splash screen.
#pragma once

#include "platform/user_interface.h"

class CAboutDlg : public DialogLogic {
public:
    int TemplateId() const override;
    void OnInitDialog(DialogControls& dlg) override;
};

// Shown once the main window waits for input; closes itself after three
// seconds, or at once with Enter or Esc.
class CSplashDlg : public DialogLogic {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kShowMilliseconds = 3000;
    int TemplateId() const override;
    void OnInitDialog(DialogControls& dlg) override;
    void OnTimer(DialogControls& dlg, int timerId) override;
};
