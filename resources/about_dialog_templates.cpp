/*
 * Describes the About box and the splash window as plain data. Each function returns a new
 * DialogTemplate by value, and TallyleafResources collects both into the program's resource set.
 * The maker line and the two link texts come from maker_settings.h, so a build can change them
 * without touching the layout.
 */
#include <string>

#include "resources/maker_settings.h"
#include "resources/tallyleaf_resources.h"

using namespace res;
using namespace ids;

res::DialogTemplate AboutDialogTemplate() {
    return DialogTemplate{
        IDD_ABOUTBOX,
        "About Tallyleaf",
        235,
        73,
        kSystemMenu,
        0,
        {
            {-1, ControlKind::Picture, "program-icon.png", 11, 17, 20, 20},
            {-1, ControlKind::Static, "Tallyleaf v4.01", 40, 10, 119, 8},
            {-1, ControlKind::Static, kMakerLine, 40, 25, 151, 8},
            {IDOK, ControlKind::DefPushButton, "OK", 178, 7, 50, 14},
            {IDC_ABOUT_HOME_LINK, ControlKind::Link, kHomePageAddress, 41, 40, 134, 8},
            {IDC_ABOUT_EMAIL_LINK, ControlKind::Link, std::string("email: ") + kSupportEmailAddress, 41, 55, 138, 8},
        },
    };
}

// The picture starts at 0, 0 and has the dialog's own 200 by 185 units, so it fills the window;
// change both sizes together.
res::DialogTemplate SplashDialogTemplate() {
    return DialogTemplate{
        IDD_SPLASH,
        "",
        200,
        185,
        kNoCaption,
        0,
        {
            {-1, ControlKind::Picture, "splash.png", 0, 0, 200, 185},
        },
    };
}
