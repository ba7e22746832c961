/*
 * Builds the updater's three dialog layouts and its one menu string as plain data. Each template
 * function returns a fresh template by value, while UpdaterResources gathers them into one set
 * that all its callers share. Controls numbered -1 are captions and frames; the others carry a
 * number by which code can reach them.
 */
#include "updater/updater_resources.h"

using res::ControlKind;
using namespace updater_ids;

res::DialogTemplate UpdaterAboutTemplate()
{
    // The picture's text is the file name that FindUpdaterImage compares, so renaming the PNG
    // means changing both places.
    return {IDD_ABOUTBOX, "About Updater", 235, 55, res::kSystemMenu, 0,
            {
                {IDR_MAINFRAME, ControlKind::Picture, "updater_icon.png", 11, 17, 21, 20},
                {-1, ControlKind::Static, "Updater Version 1.01", 40, 10, 119, 8},
                {1, ControlKind::DefPushButton, "OK", 178, 7, 50, 14, res::kGroup},
            }};
}

res::DialogTemplate UpdaterStatusTemplate()
{
    // The texts "name", "ver" and "status" stand only until ShowFields writes the five numbered
    // fields. The frames keep a margin of 7: 7 + 257 = 264 of 271 across, and 66 + 109 = 175 of
    // 182 down.
    return {IDD_UPDATER_DIALOG, "Quenmark Software Updater", 271, 182, res::kSystemMenu, 0,
            {
                {-1, ControlKind::GroupBox, "Local", 7, 7, 257, 52},
                {-1, ControlKind::Static, "Product:", 17, 22, 52, 8},
                {IDC_PRODUCT_NAME, ControlKind::Static, "name", 75, 22, 180, 8},
                {-1, ControlKind::Static, "Version:", 17, 40, 52, 8},
                {IDC_INSTALLED_VERSION, ControlKind::Static, "ver", 75, 40, 180, 8},
                {-1, ControlKind::GroupBox, "Web", 7, 66, 257, 109},
                {-1, ControlKind::Static, "QS Version:", 17, 82, 52, 8},
                {IDC_MAKER_VERSION, ControlKind::Static, "ver", 75, 82, 180, 8},
                {-1, ControlKind::Static, "CNET Version:", 17, 100, 52, 8},
                {IDC_DOWNLOAD_SITE_VERSION, ControlKind::Static, "ver", 75, 100, 180, 8},
                {-1, ControlKind::Static, "Status:", 17, 120, 52, 8},
                {IDC_STATUS, ControlKind::Static, "status", 75, 120, 180, 20},
            }};
}

res::DialogTemplate NewVersionTemplate()
{
    // 1003 and 1004 also number the version fields of the status window, so a control number is
    // unique only within its own dialog.
    return {IDD_NEW_VERSION, "New Version Available", 268, 134, res::kSystemMenu, 0,
            {
                {-1, ControlKind::GroupBox, "", 7, 3, 254, 103},
                {IDC_OFFER_TEXT, ControlKind::Static, "new ver", 30, 14, 221, 22},
                {IDC_QUESTION, ControlKind::Static, "do you want", 30, 41, 221, 24},
                {1, ControlKind::DefPushButton, "Update", 29, 68, 218, 28},
                {IDC_NEVER, ControlKind::PushButton, "Never", 7, 113, 50, 14},
                {IDC_NOT_NOW, ControlKind::PushButton, "Not now", 109, 113, 50, 14},
                {2, ControlKind::PushButton, "Cancel", 211, 113, 50, 14},
            }};
}

const res::ResourceSet& UpdaterResources()
{
    // Built on the first call, and only once even if several threads arrive together.
    static const res::ResourceSet set = [] {
        res::ResourceSet s;
        s.dialogs = {UpdaterAboutTemplate(), UpdaterStatusTemplate(), NewVersionTemplate()};
        s.strings = {{IDS_ABOUTBOX, "&About Updater..."}};
        return s;
    }();
    return set;
}
