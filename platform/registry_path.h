#pragma once
// Where the registry file lives: $TALLYLEAF_REGISTRY, else
// ${XDG_CONFIG_HOME:-~/.config}/tallyleaf/registry.reg.
#include <string>

namespace win32 {

std::string RegistryFilePath();

// A file with the given name in the registry file's folder.
std::string PathBesideRegistry(const std::string& fileName);

}  // namespace win32
