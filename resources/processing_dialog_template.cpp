/*
 * Describes the progress dialog, with the current file, a status line and a Stop button.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// Stop is the default button, so Enter stops the work. Both fields are read-only; the file field
// is 27 units high and multi-line to fit long paths.
res::DialogTemplate ProcessingDialogTemplate() {
    return DialogTemplate{
        IDD_PROCESSING,
        "Processing...",
        299,
        50,
        0,
        0,
        {
            {IDC_PROCESSING_STOP, ControlKind::DefPushButton, "&Stop", 124, 33, 50, 14},
            {-1, ControlKind::Static, "File:", 3, 2, 14, 8},
            {IDC_PROCESSING_FILE, ControlKind::Edit, "", 21, 2, 275, 27, kReadOnly | kMultiLine | kBorder},
            {IDC_PROCESSING_STATUS, ControlKind::Edit, "", 4, 36, 115, 12, kReadOnly | kBorder},
        },
    };
}
