/*
 * Describes the dialog for adding a page's colors to the gray exclusion list. The user names a PDF
 * file and a page number, and the buttons beside those fields browse, view and add. The dialog
 * only holds the layout; what the buttons do is decided by the code that handles their ids.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// No button is a DefPushButton, so the template names none for Enter. Cancel is the one button
// with a standard dialog id; the others need handling by their own ids.
res::DialogTemplate GrayAnalysisTemplate() {
    // The line break inside the first text splits it into two lines, which is why that control is
    // 19 units high instead of 8.
    return DialogTemplate{
        IDD_GRAYBW,
        "Gray/BW Analysis",
        296,
        150,
        kSystemMenu,
        0,
        {
            {-1, ControlKind::Static,
             "This will add all color RGB values to the exclusion list file PDFPageColorGray.csv\n"
             "These pixels will then be treated in future as Gray/BW values rather than color.",
             19, 16, 262, 19},
            {-1, ControlKind::Static, "Filename:", 21, 50, 31, 8},
            {IDC_GRAY_FILE_NAME, ControlKind::Edit, "", 59, 48, 167, 14, kBorder},
            {IDC_GRAY_BROWSE, ControlKind::PushButton, "&Browse", 234, 48, 50, 14},
            {IDC_GRAY_VIEW, ControlKind::PushButton, "&View", 234, 69, 50, 14},
            {-1, ControlKind::Static, "Page No:", 21, 80, 31, 8},
            {IDC_GRAY_PAGE_NO, ControlKind::Edit, "", 59, 78, 40, 14, kBorder},
            {IDC_GRAY_ADD, ControlKind::PushButton, "Add", 107, 78, 50, 14},
            {-1, ControlKind::Static,
             "TIP: To take a closer look at the pixels in the pdf page, open the pdf in Adobe Photoshop and zoom in "
             "with the color picker.",
             21, 106, 250, 16},
            {IDCANCEL, ControlKind::PushButton, "Cancel", 233, 124, 50, 14},
            {-1, ControlKind::Static, "NOTE: Please use with caution!, keep a backup of the CSV file", 21, 127, 200, 8},
        },
    };
}
