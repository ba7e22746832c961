// A folder dialog of our own: an edit box over a folder tree. The chosen
// folder is the edit box's text when OK is accepted; a missing folder is
// offered for creation.
#pragma once

#include <string>

class UserInterface;

// Result codes of ValidateFolder.
enum FolderCheck {
    FOLDER_OK = 0,           // it exists, or it was created
    FOLDER_DECLINED = -1,    // missing, and the user did not want it created
    FOLDER_INVALID = 1,      // not an absolute path
    FOLDER_NOT_CREATED = 2,  // creation failed
};

class CFolderChooser {
public:
    // The texts are the window caption and the prompt over the tree; an
    // empty initial folder selects nothing.
    CFolderChooser(std::string caption, std::string prompt, std::string initialFolder);

    // 1 when a folder was accepted, -1 when the dialog was cancelled or
    // closed.
    int DoModal(UserInterface& ui);
    // The accepted folder, after DoModal returned 1.
    std::string GetPath() const { return m_strPath; }

private:
    friend class CFolderChooserLogic;
    std::string m_strCaption;
    std::string m_strPrompt;
    std::string m_strInitialFolder;
    std::string m_strPath;
    bool m_bAccepted = false;
};

// 0 when the path is well formed (absolute), 1 when it is not.
int CheckFolderPath(const std::string& path);

// Checks a typed folder, asking whether a missing one should be created
// (one level); shows the messages and returns a FolderCheck.
int ValidateFolder(UserInterface& ui, const std::string& path);

// Runs the folder chooser with the window caption `title` and the usual
// prompt, starting at `folder`; on acceptance stores the chosen folder
// there and returns true. Cancel leaves `folder` as it was.
bool ChooseFolder(UserInterface& ui, const std::string& title, std::string& folder);
