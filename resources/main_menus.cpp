/*
 * Builds the main menu bar, the file list's menu and the keyboard shortcuts as data. An entry is
 * tied to its action only by its command id, so the code that executes commands has to know each
 * id used here. Some actions share one id between the two menus, while others have an id for each
 * place they can be started from.
 */
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

namespace {
// An item with id 0, no text and no children, which is what IsSeparator tests for. Each use below
// copies it into the list.
const MenuItem kSeparator{};
}

// The top-level items have id 0 because they only open a popup. The empty braces at the end of a
// command mean it has no children; giving it some would turn it into a popup.
res::MenuTemplate MainMenuTemplate() {
    // Text after a tab is the shortcut shown at the right of the item. It is only a label: keys
    // are bound in MainAccelerators, so a changed shortcut has to be changed in both places.
    return MenuTemplate{
        IDR_MAIN_MENU,
        {
            {0, "&File",
             {
                 {ID_SCAN_DIRECTORIES, "&Scan Directories for Files", {}},
                 kSeparator,
                 {ID_LOAD_FILE_LIST, "Load File List", {}},
                 {ID_APPEND_FILE_LIST, "Append File List", {}},
                 kSeparator,
                 {ID_SAVE_FILE_LIST, "Save File List", {}},
                 {ID_SAVEAS_FILE_LIST, "SaveAs File List", {}},
                 kSeparator,
                 {ID_EXIT, "&Exit", {}},
             }},
            {0, "&Setup", {{ID_OPTIONS, "&Options", {}}}},
            {0, "F&ilter", {{ID_REMOVE_NON_PDF, "Remove Non PDF Files From List", {}}}},
            {0, "&Action",
             {
                 {ID_SELECT_ALL, "&Select All", {}},
                 {ID_SELECT_BY_REMAINDER, "Select by division remainder", {}},
                 {ID_CLEAR_ALL, "&Clear All", {}},
                 {ID_RESET_ALL_COUNTS, "Reset All Page Counts", {}},
                 kSeparator,
                 {ID_RECOUNT_HIGHLIGHTED, "Re-Count (Highlighted)", {}},
                 {ID_RESET_COUNT, "&Reset Count (Highlighted)", {}},
                 {ID_DELETE_HIGHLIGHTED, "&Delete (Highlighted)\tDELETE", {}},
                 kSeparator,
                 {ID_OPEN_HIGHLIGHTED, "&Open (Highlighted)", {}},
                 kSeparator,
                 {ID_SET_ALL_USE_YES, "Set All to use 'Yes'", {}},
                 {ID_SET_ALL_USE_NO, "Set All to use 'No'", {}},
                 {ID_SET_HIGHLIGHTED_USE_YES, "Set Highlighted to use 'Yes'", {}},
                 {ID_SET_HIGHLIGHTED_USE_NO, "Set Highlighted to use 'No'", {}},
                 kSeparator,
                 {ID_MOVE_UP_MENU, "Move Up\ta", {}},
                 {ID_MOVE_DOWN_MENU, "Move Down\tz", {}},
             }},
            {0, "&Sort",
             {
                 {ID_SORT_BY_USE, "Sort By Use", {}},
                 {ID_SORT_BY_FILENAME, "Sort By Filename", {}},
                 {ID_SORT_BY_FILESIZE, "Sort By Filesize", {}},
                 {ID_SORT_BY_STATUS, "&Sort By Status", {}},
                 {ID_SORT_BY_PAGECOUNT, "Sort By Page Count", {}},
                 {ID_SORT_BY_WORDCOUNT, "Sort By Word Count", {}},
                 {ID_SORT_BY_COLOR_PAGES, "Sort By Color Page Count", {}},
                 {ID_SORT_BY_GRAY_PAGES, "Sort By Gray/BW Page Count", {}},
                 {ID_SORT_BY_CREATED, "Sort By Created Date", {}},
                 {ID_SORT_BY_MODIFIED, "Sort By Modified Date", {}},
                 {ID_SORT_BY_PARITY, "Sort by Odd/Even pages", {}},
                 {ID_SORT_BY_REMAINDER, "Sort By Division Remainder (Page Count/n)", {}},
                 kSeparator,
                 {ID_SORT_BY_KEYWORDS, "Keywords", {}},
             }},
            {0, "&Reports/Scripts",
             {
                 {ID_CSV_REPORT, "&Generate CSV Report", {}},
                 {ID_TEXT_REPORT, "&Generate Text Report", {}},
                 kSeparator,
                 {ID_SCRIPT_ALL, "Run/Create/Save script on all files", {}},
                 {ID_SCRIPT_SELECTED_MENU, "Run/Create/Save script on files selected", {}},
                 kSeparator,
                 {ID_OPEN_NO_TEXT_SUMMARY, "Open no text report", {}},
             }},
            {0, "&Help",
             {
                 {ID_WEBSITE, "Go to Website Homepage", {}},
                 {ID_HTML_HELP, "&HTML Help", {}},
                 kSeparator,
                 {ID_EMAIL_REPORT, "Email Bug/Suggestion/Comments", {}},
                 kSeparator,
                 {ID_CHECK_FOR_UPDATES, "Check for Updates", {}},
             }},
        },
    };
}

// The commands sit one level down, inside a single popup named "Options", so whoever shows this
// menu has to take the children of its first item. Opening, resetting and deleting use the same
// ids as the main menu.
res::MenuTemplate ListMenuTemplate() {
    // Moving and scripting have ids of their own here: ID_MOVE_UP in this menu, ID_MOVE_UP_MENU in
    // the main menu and ID_MOVE_UP_KEY for the key. A change to what moving does has to reach all
    // three.
    return MenuTemplate{
        IDR_LIST_MENU,
        {
            {0, "Options",
             {
                 {ID_MOVE_UP, "&Move Up\ta", {}},
                 {ID_MOVE_DOWN, "Move Down\tz", {}},
                 kSeparator,
                 {ID_OPEN_HIGHLIGHTED, "&Open", {}},
                 kSeparator,
                 {ID_RESET_COUNT, "&Reset Count", {}},
                 {ID_DELETE_HIGHLIGHTED, "&Delete", {}},
                 kSeparator,
                 {ID_SCRIPT_SELECTED, "Run/Create/Save script on files selected", {}},
                 {ID_SHOW_WORDS_PER_PAGE_REPORT, "Show words per page report", {}},
                 {ID_SHOW_NO_TEXT_REPORT, "Show no text page list report", {}},
             }},
        },
    };
}

// Letters must be upper case, since a virtual-key code equals the capital letter: 'A' is 0x41,
// while 'a' is 0x61, the code of a number pad key.
res::AcceleratorTable MainAccelerators() {
    // Delete has modifiers 0, so it works without Ctrl, and it sends its own id instead of the
    // ID_DELETE_HIGHLIGHTED used by the menus.
    return AcceleratorTable{
        IDR_ACCELERATORS,
        {
            {'A', kCtrl, ID_MOVE_UP_KEY},
            {'Z', kCtrl, ID_MOVE_DOWN_KEY},
            {0x2E, 0, ID_DELETE_KEY},
        },
    };
}
