/*
 * Describes the Options dialog: PDF validation, the report folders, word and color counting, list
 * clean-up and startup settings. Each report row pairs a path field with its own Browse button.
 * The template holds no current values, so the dialog's code has to fill the controls when it
 * opens and read them back when the user saves.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

// Saving and cancelling use IDC_SAVE_EXIT and IDC_OPTIONS_CANCEL, not the standard IDOK and
// IDCANCEL, so the dialog's code has to handle both itself. IDC_SAVE_EXIT also appears in the
// Update dialog; control ids need to be unique only within one dialog.
res::DialogTemplate OptionsDialogTemplate() {
    // Used by two of the texts below. Each control makes its own std::string from it, so nothing
    // points to this local array after the return.
    const char kNoReports[] = "(If left blank then no reports will be generated)";
    // The Acrobat Reader path is read-only and is meant to be set through its Browse button, while
    // the report paths can also be typed. The word threshold and the page limit carry no kNumber,
    // so the template itself does not restrict them to digits. IDC_FILTER is the one check box
    // without kTextLeft and has its text on the right. IDC_NO_SPLASH is a negative setting: ticked
    // means that no splash is shown.
    return DialogTemplate{
        IDD_OPTIONS,
        "Options",
        342,
        281,
        kSystemMenu,
        0,
        {
            {IDC_VALIDATE, ControlKind::CheckBox, "Validate PDF files integrity", 5, 6, 97, 10, kTextLeft},
            {-1, ControlKind::Static, "Note: Acrobat Reader is required to validate the pdf's", 115, 7, 168, 8},
            {-1, ControlKind::Static, "Acrobat Reader Path:", 18, 22, 70, 8},
            {IDC_ACROBAT_PATH, ControlKind::Edit, "", 94, 19, 195, 12, kReadOnly | kBorder},
            {IDC_BROWSE_READER, ControlKind::PushButton, "&Browse", 292, 18, 45, 14},
            {-1, ControlKind::Static, "Generate Words Per Page:\n(Reports)", 3, 38, 86, 18},
            {IDC_WORDS_REPORTS_PATH, ControlKind::Edit, "", 93, 37, 196, 12, kBorder},
            {IDC_BROWSE_WORDS_REPORTS, ControlKind::PushButton, "&Browse", 292, 36, 45, 14},
            {-1, ControlKind::Static, kNoReports, 97, 53, 144, 8},
            {-1, ControlKind::Static, "Generate Words Inventory list (Report)", 5, 70, 83, 18},
            {IDC_INVENTORY_PATH, ControlKind::Edit, "", 92, 69, 196, 12, kBorder},
            {IDC_BROWSE_INVENTORY, ControlKind::PushButton, "&Browse", 291, 68, 45, 14},
            {-1, ControlKind::Static, kNoReports, 96, 85, 144, 8},
            {IDC_FILTER, ControlKind::CheckBox, "Filter punctuations etc", 249, 84, 85, 10},
            {-1, ControlKind::Static, "Generate Color Pages:\n(Reports)", 2, 100, 86, 18},
            {IDC_COLOUR_REPORT_PATH, ControlKind::Edit, "", 92, 98, 196, 12, kBorder},
            {IDC_BROWSE_COLOUR_REPORTS, ControlKind::PushButton, "&Browse", 291, 98, 45, 14},
            {-1, ControlKind::Static, "Pages with no text has to be less than or equal to:", 1, 128, 158, 8},
            {IDC_THRESHOLD_WORDS, ControlKind::Edit, "", 165, 126, 29, 12, kBorder},
            {-1, ControlKind::Static, "words", 199, 128, 20, 8},
            {IDC_AUTO_REMOVE, ControlKind::CheckBox, "Automatically remove non pdf's from list", 12, 150, 139, 10, kTextLeft},
            {IDC_AUTO_CLEAR_BULK, ControlKind::CheckBox, "Automatically clear before new bulk load", 8, 163, 143, 10,
             kTextLeft},
            {IDC_COUNT_WORDS, ControlKind::CheckBox, "Count number of words && characters also", 6, 175, 145, 10,
             kTextLeft},
            {-1, ControlKind::Static, "limit that for first ", 173, 176, 51, 8},
            {IDC_COUNT_N_PAGES, ControlKind::Edit, "", 226, 173, 22, 12, kBorder},
            {-1, ControlKind::Static, "pages", 250, 175, 20, 8},
            {IDC_COUNT_SPACES, ControlKind::CheckBox, "Include spaces as characters", 7, 186, 109, 10, kTextLeft},
            {IDC_COUNT_COLOUR_PAGES, ControlKind::CheckBox, "Color Pages Counting", 67, 202, 84, 10, kTextLeft},
            {IDC_GRAY_ANALYSIS, ControlKind::PushButton, "Add exceptions to Gray/BW Analysis", 161, 200, 130, 14},
            {IDC_NO_SPLASH, ControlKind::CheckBox, "Disable startup splash", 65, 225, 85, 10, kTextLeft},
            {IDC_KEYWORDS, ControlKind::CheckBox, "Get keywords metadata also", 45, 239, 105, 10, kTextLeft},
            {IDC_SAVE_EXIT, ControlKind::PushButton, "&Save/Exit", 133, 261, 74, 14},
            {IDC_OPTIONS_CANCEL, ControlKind::PushButton, "&Cancel", 291, 259, 45, 14},
        },
    };
}
