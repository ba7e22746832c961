/*
 * Describes a resizable-looking but fixed set of controls for picking a folder: a prompt, a path
 * field, a folder tree and two buttons.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// The caption and the prompt are set by whoever runs the chooser.
res::DialogTemplate FolderChooserTemplate() {
    // The prompt has an id, unlike most fixed texts, because its text is filled in at run time.
    // The tree ends at 40 + 166 = 206, just above the buttons at 212.
    return DialogTemplate{
        IDD_FOLDER_CHOOSER,
        "",
        220,
        232,
        kSystemMenu,
        0,
        {
            {IDC_FOLDER_PROMPT, ControlKind::Static, "", 7, 5, 206, 16},
            {IDC_FOLDER_EDIT, ControlKind::Edit, "", 7, 24, 206, 12, kBorder},
            {IDC_FOLDER_TREE, ControlKind::DirTree, "", 7, 40, 206, 166, kBorder},
            {IDOK, ControlKind::DefPushButton, "OK", 109, 212, 50, 14},
            {IDCANCEL, ControlKind::PushButton, "Cancel", 163, 212, 50, 14},
        },
    };
}
