/*
 * Looks up dialogs, menus, shortcut tables and texts by id, using one shared search.
 */
#include "resources/resource_types.h"

namespace res {

namespace {
// Works for any type with an id member; the first of several equal ids wins.
template <typename T>
const T* FindById(const std::vector<T>& items, int id) {
    for (const T& item : items)
        if (item.id == id) return &item;
    return nullptr;
}
}  // namespace

// The pointer refers to the set's own vector and is null for an unknown id.
const DialogTemplate* ResourceSet::FindDialog(int id) const { return FindById(dialogs, id); }
const MenuTemplate* ResourceSet::FindMenu(int id) const { return FindById(menus, id); }
const AcceleratorTable* ResourceSet::FindAccelerators(int id) const { return FindById(accelerators, id); }

std::string ResourceSet::LoadString(int id) const {
    const StringEntry* entry = FindById(strings, id);
    return entry ? entry->text : std::string();
}

}  // namespace res
