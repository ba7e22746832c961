/*
 * Describes the dialog shown during a folder scan: the current directory and a Stop button.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// The directory field is read-only and multi-line, so a long path can wrap. Stop answers Enter.
res::DialogTemplate ScanDialogTemplate() {
    return DialogTemplate{
        IDD_SCAN,
        "Scan",
        224,
        59,
        0,
        0,
        {
            {-1, ControlKind::Static, "Directory:", 5, 9, 31, 8},
            {IDC_SCAN_DIRECTORY, ControlKind::Edit, "", 39, 10, 178, 28, kReadOnly | kMultiLine | kBorder},
            {IDC_SCAN_STOP, ControlKind::DefPushButton, "&Stop", 85, 42, 50, 14},
        },
    };
}
