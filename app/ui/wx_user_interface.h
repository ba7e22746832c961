// The user interface of the window build.
#pragma once

#include "platform/user_interface.h"
#include "resources/resource_types.h"

class wxWindow;
class CTallyleafDlg;

class WxUserInterface : public UserInterface {
public:
    explicit WxUserInterface(const res::ResourceSet& resources) : m_resources(resources) {}

    void SetMainWindow(CTallyleafDlg* window) { m_mainWindow = window; }
    // A run that ends by itself (-q): its messages and questions are
    // answered as without a display, so that no box waits for a person.
    void SetUnattended(bool unattended) { m_unattended = unattended; }
    wxWindow* Parent() const;

    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    bool ChooseOpenFile(const std::string& title, const std::string& filter, const std::string& defaultExt,
                        std::string& path) override;
    bool ChooseSaveFile(const std::string& title, const std::string& filter, const std::string& defaultExt,
                        std::string& path) override;
    int RunModal(DialogLogic& logic) override;
    std::unique_ptr<ModelessDialog> CreateModeless(int templateId, std::function<void(int)> onCommand) override;
    void PumpMessages() override;
    void UpdateMainWindow() override;
    void SetTotalsTooltip(const std::string& text) override;
    void SetTitle(const std::string& title) override;
    void SetUpListColumns() override;
    void EndMainWindow(int result) override;
    bool HasWindows() const override { return true; }

private:
    bool ChooseFile(bool save, const std::string& title, const std::string& filter, const std::string& defaultExt,
                    std::string& path);

    const res::ResourceSet& m_resources;
    CTallyleafDlg* m_mainWindow = nullptr;
    bool m_unattended = false;
};
