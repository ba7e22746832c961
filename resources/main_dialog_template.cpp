/*
 * Describes the main window: the file list across the middle, a hint and a check box above it, and
 * the count button, totals and Close below. The menu bar is attached by id only, so the menu
 * itself is built elsewhere and looked up in the same resource set.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// IDR_MAIN_MENU has to match the id that MainMenuTemplate gives its menu. The two totals fields
// are read-only, so only the program changes them.
res::DialogTemplate MainDialogTemplate() {
    // A doubled ampersand shows as one, while a single one marks the access key, as in "&Close".
    // The list covers 16 to 16 + 128 = 144, leaving the row from 152 down for the buttons and
    // totals.
    return DialogTemplate{
        IDD_TALLYLEAF_DIALOG,
        "Tallyleaf v4.01 -= By Quenmark Software =-",
        359,
        175,
        kResizable | kMinMaxBoxes | kSystemMenu,
        IDR_MAIN_MENU,
        {
            {IDC_COUNT_BUTTON, ControlKind::PushButton, "Page &count files in list", 141, 152, 76, 16},
            {IDC_FILE_LIST, ControlKind::ListView, "", 0, 16, 358, 128, kShowSelAlways | kBorder},
            {-1, ControlKind::Static, "Drag && Drop files into list below", 122, 5, 98, 8},
            {IDC_SUBFOLDERS, ControlKind::CheckBox, "Scan Includes Sub Folders", 256, 5, 101, 10, kTextLeft},
            {IDC_CLOSE_BUTTON, ControlKind::PushButton, "&Close", 308, 154, 49, 14},
            {IDC_ITEMS_EDIT, ControlKind::Edit, "", 26, 153, 30, 12, kReadOnly | kNumber | kBorder},
            {IDC_ITEMS_LABEL, ControlKind::Static, "Items:", 3, 153, 20, 8},
            {IDC_PAGES_LABEL, ControlKind::Static, "Pages:", 65, 153, 23, 8},
            {IDC_PAGES_EDIT, ControlKind::Edit, "", 91, 153, 29, 12, kReadOnly | kNumber | kBorder},
            {IDC_WEBSITE_LINK, ControlKind::Link, "Go to Quenmark Software Website", 4, 167, 104, 8},
        },
    };
}
