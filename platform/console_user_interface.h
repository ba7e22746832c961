// The user interface of a run without a display: messages go to standard
// error and every question takes the answer an unattended run means.
#pragma once

#include "platform/user_interface.h"

// A message box that nobody can answer: the text goes to standard error and
// the answer is the one an unattended run means. Window runs that must not
// wait (the words include -q) use it too.
int UnattendedMessageBox(const std::string& text, const std::string& caption, unsigned style);

class ConsoleUserInterface : public UserInterface {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override {
        return UnattendedMessageBox(text, caption, style);
    }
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
