/*
 * Describes the dialog for choosing how often to check for updates, checking at once, or saving
 * the choice.
 */
#include "resources/tallyleaf_resources.h"

// "Update": how often to look for a newer version. No button is the default.
res::DialogTemplate UpdateDialogTemplate() {
    using res::ControlKind;
    // The combo box starts empty, since a template cannot carry list entries, so the dialog's code
    // adds the intervals. Its height of 60 includes the opened list, which is why it reaches past
    // the buttons at 56.
    return {ids::IDD_UPDATE, "Update", 222, 78, res::kSystemMenu, 0,
            {
                {-1, ControlKind::Static,
                 "Every once in a while we update the software, fix problems and add new features.", 7, 7, 208, 18},
                {-1, ControlKind::Static, "Check for update every:", 7, 34, 88, 8},
                {ids::IDC_UPDATE_INTERVAL, ControlKind::ComboBox, "", 100, 32, 80, 60, res::kVScroll},
                {ids::IDC_CHECK_NOW, ControlKind::PushButton, "&Check NOW!", 7, 56, 64, 14},
                {ids::IDC_SAVE_EXIT, ControlKind::PushButton, "Save/Exit", 79, 56, 64, 14},
                {ids::IDCANCEL, ControlKind::PushButton, "Cancel", 151, 56, 64, 14},
            }};
}
