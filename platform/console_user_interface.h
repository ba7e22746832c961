// The user interface of a run without a display: messages go to standard
// error and every question takes the answer an unattended run means.
#pragma once

#include "platform/user_interface.h"

class ConsoleUserInterface : public UserInterface {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    bool ChooseOpenFile(const std::string&, const std::string&, const std::string&, std::string&) override {
        return false;
    }
    bool ChooseSaveFile(const std::string&, const std::string&, const std::string&, std::string&) override {
        return false;
    }
    int RunModal(DialogLogic&) override { return IDCANCEL; }
    std::unique_ptr<ModelessDialog> CreateModeless(int, std::function<void(int)>) override { return nullptr; }
    void PumpMessages() override {}
    void UpdateMainWindow() override {}
    void SetTotalsTooltip(const std::string&) override {}
    void SetTitle(const std::string&) override {}
    bool HasWindows() const override { return false; }
};
