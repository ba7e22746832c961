#pragma once
// Where the registry file lives: $TALLYLEAF_REGISTRY, else
// ${XDG_CONFIG_HOME:-~/.config}/tallyleaf/registry.reg.
#include <string>

namespace win32 {

std::string RegistryFilePath();

// A file with the given name in the registry file's folder.
std::string PathBesideRegistry(const std::string& fileName);

// Makes the folder of a file with every missing level: 0, or the errno of
// the level that could not be made (folder then names it).
int MakeFolderOf(const std::string& filePath, std::string& folder);

}  // namespace win32
