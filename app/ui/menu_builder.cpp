/*
 * Turns menu tables into wx menus, submenus by recursion, and maps command ids to menu ids and
 * back.
 */
#include "app/ui/menu_builder.h"

#include "app/ui/wx_text.h"

namespace {
constexpr int kShiftedFrom = 30000;
constexpr int kShift = 20000;
}  // namespace

int WxMenuId(int command) { return command >= kShiftedFrom ? command - kShift : command; }

int CommandFromWxMenuId(int wxId) {
    // 32771 travels as 12771 and comes back as 32771. The round trip holds for commands below
    // 10000 and from 30000 to 49999; a command of 12771 would come back as 32771.
    return (wxId >= kShiftedFrom - kShift && wxId < kShiftedFrom) ? wxId + kShift : wxId;
}

wxMenu* BuildPopupMenu(const res::MenuItem& popup) {
    auto* menu = new wxMenu;
    for (const res::MenuItem& item : popup.children) {
        if (item.IsSeparator())
            menu->AppendSeparator();
        else if (item.IsPopup())
            menu->AppendSubMenu(BuildPopupMenu(item), ToWx(item.text));
        else
            menu->Append(WxMenuId(item.id), ToWx(item.text));
    }
    return menu;
}

wxMenuBar* BuildMenuBar(const res::MenuTemplate& menu) {
    auto* bar = new wxMenuBar;
    for (const res::MenuItem& popup : menu.items) bar->Append(BuildPopupMenu(popup), ToWx(popup.text));
    return bar;
}
