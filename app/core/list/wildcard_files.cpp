// Rows for the files that a pattern of the command line names.
#include <string>

#include "app/core/list/folder_listing.h"
#include "app/core/list/wildcard_match.h"
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::AddWildcardFiles(const std::string& pattern, int use) {
    // Only the last component holds the pattern; the folder part is taken
    // as written and kept in front of every name.
    const std::string::size_type slash = pattern.rfind('/');
    const std::string folderPart = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    const std::string namePattern = pattern.substr(folderPart.size());

    for (const FolderEntry& entry : ListFolder(folderPart.empty() ? "." : folderPart)) {
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.') continue;
        if (WildcardMatch(namePattern, entry.name)) AddFileRow(folderPart + entry.name, use);
    }
}
