/*
 * Describes the script editor and its File menu. The editor has three text fields: commands to run
 * first, commands for every file and commands to run last. A combo box and an Insert button serve
 * for adding placeholders to the script.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// The controls are not listed in screen order: the start field comes last of the three but sits on
// top, at y 18, above 53 and 160. Identify them by id, not by position in the list.
res::DialogTemplate ScriptingDialogTemplate() {
    // The combo box is 74 units high although the next text starts at 151, because the height
    // includes the opened list. None of the script fields has kWantReturn, which goes with the
    // Ctrl+Enter hint; change the two together.
    return DialogTemplate{
        IDD_SCRIPTING,
        "Scripting",
        320,
        210,
        kSystemMenu,
        0,  // its File menu hangs on a button: a dialog has no menu bar here
        {
            {IDC_SCRIPT_FILE_MENU, ControlKind::PushButton, "&File", 256, 2, 50, 14},
            {IDC_SCRIPT_INSERT, ControlKind::PushButton, "Insert", 255, 132, 50, 14},
            {IDC_SCRIPT_RUN, ControlKind::PushButton, "&Run as shell script", 119, 189, 82, 14},
            {IDC_SCRIPT_EXIT, ControlKind::PushButton, "&Exit", 256, 189, 50, 14},
            {IDC_SCRIPT_TEXT, ControlKind::Edit, "", 16, 53, 289, 74, kMultiLine | kVScroll | kBorder},
            {-1, ControlKind::Static, "Script for every file: e.g. cp \"[FILENAME]\" ~/move/", 16, 43, 179, 8},
            {IDC_SCRIPT_PLACEHOLDER, ControlKind::ComboBox, "", 71, 133, 178, 74, kVScroll},
            {-1, ControlKind::Static, "Insert into Script:", 17, 135, 54, 8},
            {IDC_SCRIPT_CREATE_LIST, ControlKind::PushButton, "Create List", 15, 189, 77, 14},
            {-1, ControlKind::Static, "Ctrl+Enter moves down a line", 212, 43, 92, 8},
            {IDC_SCRIPT_END, ControlKind::Edit, "", 16, 160, 290, 21, kMultiLine | kBorder},
            {IDC_SCRIPT_START, ControlKind::Edit, "", 15, 18, 290, 21, kMultiLine | kBorder},
            {-1, ControlKind::Static, "Script to end with:   e.g. echo Done", 16, 151, 97, 8},
            {-1, ControlKind::Static, "Script to start with:  e.g. cd ~/test", 15, 8, 113, 8},
        },
    };
}

// The dialog's menuId is 0, so this menu has to be looked up by IDR_SCRIPT_MENU when the File
// button is pressed.
res::MenuTemplate ScriptMenuTemplate() {
    return MenuTemplate{
        IDR_SCRIPT_MENU,
        {
            {0, "&File",
             {
                 {ID_LOAD_SCRIPT, "&Load Script", {}},
                 {ID_SAVE_SCRIPT, "&Save Script", {}},
                 {ID_SAVE_SCRIPT_AS, "Save Script As", {}},
             }},
        },
    };
}
