// Dialog templates, menus, accelerators and string tables kept as data.
// Positions and sizes are in dialog units; the window layer converts them.
#pragma once

#include <string>
#include <vector>

namespace res {

enum class ControlKind {
    PushButton,
    DefPushButton,
    Edit,
    Static,
    CheckBox,
    RadioButton,
    ComboBox,      // drop-down list the user may also type into
    DropList,      // drop-down list without typing
    ListBox,
    ListView,      // report-view list control
    GroupBox,
    Picture,       // image named by the control's text
    Link,          // static text that acts as a hyperlink
    DirTree,       // folder tree of the folder chooser
};

// Style bits a control may carry beyond its kind.
enum ControlFlags : unsigned {
    kReadOnly = 1u << 0,
    kNumber = 1u << 1,      // digits only
    kMultiLine = 1u << 2,
    kWantReturn = 1u << 3,
    kVScroll = 1u << 4,
    kHScroll = 1u << 5,
    kTextLeft = 1u << 6,    // check box with its text on the left
    kBorder = 1u << 7,
    kDisabled = 1u << 8,
    kHidden = 1u << 9,
    kCentre = 1u << 10,
    kRight = 1u << 11,
    kShowSelAlways = 1u << 12,
    kGroup = 1u << 13,      // first of a group of radio buttons
    kPassword = 1u << 14,
    kSort = 1u << 15,
};

struct ControlTemplate {
    int id;                  // -1 for statics that nobody addresses
    ControlKind kind;
    std::string text;
    int x, y, cx, cy;
    unsigned flags = 0;
};

enum DialogFlags : unsigned {
    kResizable = 1u << 0,
    kMinMaxBoxes = 1u << 1,
    kNoCaption = 1u << 2,
    kSystemMenu = 1u << 3,
};

struct DialogTemplate {
    int id;
    std::string caption;
    int cx, cy;
    unsigned flags = 0;
    int menuId = 0;
    std::vector<ControlTemplate> controls;
};

// A menu item; an item with children is a popup, id 0 without text and
// children is a separator.
struct MenuItem {
    int id = 0;
    std::string text;
    std::vector<MenuItem> children;
    bool IsSeparator() const { return id == 0 && text.empty() && children.empty(); }
    bool IsPopup() const { return !children.empty(); }
};

struct MenuTemplate {
    int id;
    std::vector<MenuItem> items;
};

enum AccelModifiers : unsigned { kCtrl = 1, kShift = 2, kAlt = 4 };

// Keys are the Windows virtual-key codes ('A'..'Z' are their letters;
// 0x2E is Delete), so the tables read as the original ones did.
struct Accelerator {
    unsigned key;
    unsigned modifiers;
    int command;
};

struct AcceleratorTable {
    int id;
    std::vector<Accelerator> entries;
};

struct StringEntry {
    int id;
    std::string text;
};

// One deliverable's resources.
struct ResourceSet {
    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<AcceleratorTable> accelerators;
    std::vector<StringEntry> strings;

    const DialogTemplate* FindDialog(int id) const;
    const MenuTemplate* FindMenu(int id) const;
    const AcceleratorTable* FindAccelerators(int id) const;
    std::string LoadString(int id) const;  // "" when absent
};

}  // namespace res
