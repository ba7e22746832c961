/*
 * Describes a small dialog that takes a number and a remainder, each with a sample value beside it
 * (4 and 1), and ends with OK or Cancel.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// Only the number field carries kNumber, which limits it to digits; the template sets no such
// limit on the remainder.
res::DialogTemplate DivisionDialogTemplate() {
    return DialogTemplate{
        IDD_DIVISION,
        "Division",
        186,
        95,
        0,
        0,
        {
            {-1, ControlKind::Static, "Enter number:", 12, 14, 52, 8},
            {IDC_DIVISION_NUMBER, ControlKind::Edit, "", 68, 12, 50, 12, kNumber | kBorder},
            {-1, ControlKind::Static, "e.g. 4", 126, 14, 40, 8},
            {-1, ControlKind::Static, "Remainder =", 12, 38, 52, 8},
            {IDC_DIVISION_REMAINDER, ControlKind::Edit, "", 68, 36, 50, 12, kBorder},
            {-1, ControlKind::Static, "e.g. 1", 126, 38, 40, 8},
            {IDOK, ControlKind::DefPushButton, "OK", 36, 70, 50, 14},
            {IDCANCEL, ControlKind::PushButton, "Cancel", 100, 70, 50, 14},
        },
    };
}
