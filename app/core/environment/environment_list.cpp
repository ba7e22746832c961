/*
 * Edits semicolon-separated lists held in strings, and turns marked values into their expandable
 * form. Removal relies on a position found beforehand by FindListItem. The expandable flag is only
 * ever set here, not cleared, so callers must initialise it.
 */
#include "app/core/environment/environment_list.h"

std::string::size_type FindListItem(const std::string& list, const std::string& item, std::string::size_type start)
{
    for (std::string::size_type p = start; p < list.size();) {
        std::string::size_type end = list.find(';', p);
        if (end == std::string::npos)
            end = list.size();
        // Compares whole elements: in "a;bc" the item "bc" is found at 2, but "b" is not found.
        if (list.compare(p, end - p, item) == 0)
            return p;
        p = end + 1;
    }
    return std::string::npos;
}

std::string ExpandTildes(const std::string& text, bool& expandable)
{
    std::string expanded = text;
    for (char& c : expanded) {
        if (c == '~') {
            c = '%';
            expandable = true;
        }
    }
    return expanded;
}

std::string PrepareEnvironmentValue(const std::string& value, bool& expandable)
{
    std::string prepared = value;
    if (!prepared.empty() && prepared.front() == '%') {
        prepared.erase(0, 1);
        expandable = true;
    }
    return ExpandTildes(prepared, expandable);
}

std::string AddListItem(const std::string& list, const std::string& value, bool prepend)
{
    if (list.empty())
        return value;
    if (prepend)
        return value + ";" + list;
    return list.back() == ';' ? list + value : list + ";" + value;
}

std::string RemoveListItem(const std::string& list, const std::string& value, std::string::size_type position)
{
    std::string rest = list;
    std::string::size_type count = value.size();
    // Taking "b" at 2 out of "a;b;c" gives "a;c"; taking the last element "c" at 4 leaves "a;b;",
    // whose trailing separator AddListItem reuses. The position must not be npos, or erase throws.
    if (position + count < rest.size() && rest[position + count] == ';')
        ++count;
    return rest.erase(position, count);
}
