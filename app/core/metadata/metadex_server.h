// Metadata: creating the Metadex object (below) and the keywords column it
// fills (metadex_keywords.cpp).

// Creating the Metadex object at start-up. The program is its own
// installer: a start that finds the class unregistered, or registered to a
// library that is gone, registers the server library that stands beside the
// program and tries again.
#pragma once

#include <string>

#include "platform/com_interfaces.h"

// The server library a first start registers: libmetadex.so in the
// program's own folder.
std::string MetadexLibraryBesideProgram();

// CoCreateInstance of the Metadex class for IUnknown, registering the
// library beside the program first when the class is not registered or its
// registered library is gone (notice then says so, for the user). On
// failure, failure says which library could not be loaded or registered
// and why (empty when there is nothing to add to the result's text).
win32::HRESULT CreateMetadexInstance(win32::IUnknown** unknown, std::string& failure, std::string& notice);
