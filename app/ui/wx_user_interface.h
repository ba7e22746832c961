// The user interface of the window build.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/ui/pace.h"
#include "platform/user_interface.h"
#include "resources/resource_types.h"

class wxWindow;
class CTallyleafDlg;
class CTemplateDialog;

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
    bool OpenWithDesktop(const std::string& target) override;

    // A modeless dialog's texts: put to its controls at once, or while a
    // long operation runs, when the windows next show where they stand.
    class ModelessTexts {
    public:
        ModelessTexts(WxUserInterface& ui, CTemplateDialog* dialog);
        ~ModelessTexts();
        void Set(int id, const std::string& text);
        void Show();

    private:
        WxUserInterface& m_ui;
        CTemplateDialog* m_dialog;
        std::map<int, std::string> m_behind;
    };

private:
    // True while a long operation runs: the windows then show where they
    // stand at the pace below, not at every step.
    bool Paced() const;
    // Shows what the windows have not shown yet, now or when its time has
    // come.
    void ShowWhatIsBehind(bool now);

    bool ChooseFile(bool save, const std::string& title, const std::string& filter, const std::string& defaultExt,
                    std::string& path);

    const res::ResourceSet& m_resources;
    CTallyleafDlg* m_mainWindow = nullptr;
    bool m_unattended = false;
    std::vector<ModelessTexts*> m_modeless;
    // Events are taken often enough for Stop to answer at once; the
    // windows repaint a few times a second.
    Pace m_pumpPace{std::chrono::milliseconds(50)};
    Pace m_showPace{std::chrono::milliseconds(250)};
};
