// Rows for the files that a pattern of the command line names.
#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/core/tallyleaf_core.h"
#include "app/core/wildcard_match.h"

void CTallyleafCore::AddWildcardFiles(const std::string& pattern, int use) {
    // Only the last component holds the pattern; the folder part is taken
    // as written and kept in front of every name.
    const std::string::size_type slash = pattern.rfind('/');
    const std::string folderPart = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    const std::string namePattern = pattern.substr(folderPart.size());

    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(folderPart.empty() ? "." : folderPart.c_str()), closedir);
    if (!folder) return;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !WildcardMatch(namePattern, name)) continue;
        const std::string path = folderPart + name;
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
        AddFileRow(path, use);
    }
}
