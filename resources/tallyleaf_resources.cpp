/*
 * Gathers the program's dialogs, menus, shortcuts and texts into one read-only set that the rest
 * of the program searches by id.
 */
#include "resources/tallyleaf_resources.h"

const res::ResourceSet& TallyleafResources() {
    // Built on the first call and kept until the program ends, so pointers found in it stay valid.
    static const res::ResourceSet set = [] {
        res::ResourceSet s;
        // A template missing from this list is not found by FindDialog, even if its function
        // exists.
        s.dialogs = {
            MainDialogTemplate(),
            AboutDialogTemplate(),
            SplashDialogTemplate(),
            OptionsDialogTemplate(),
            FolderChooserTemplate(),
            GrayAnalysisTemplate(),
            ScriptingDialogTemplate(),
            ScanDialogTemplate(),
            DivisionDialogTemplate(),
            ProcessingDialogTemplate(),
            UpdateDialogTemplate(),
        };
        s.menus = {MainMenuTemplate(), ListMenuTemplate(), ScriptMenuTemplate()};
        s.accelerators = {MainAccelerators()};
        s.strings = {
            {ids::IDS_ABOUTBOX, "&About Tallyleaf..."},
        };
        return s;
    }();
    return set;
}
