// Builds wx menus from the menu tables.
#pragma once

#include <wx/menu.h>

#include "resources/resource_types.h"

// wx refuses menu ids above 32767; the program's command ids sit above it,
// so menus carry them shifted down and hand them back unshifted.
int WxMenuId(int command);
int CommandFromWxMenuId(int wxId);

wxMenu* BuildPopupMenu(const res::MenuItem& popup);
wxMenuBar* BuildMenuBar(const res::MenuTemplate& menu);
