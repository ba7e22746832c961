// The Updater's own artwork, carried inside the library as PNG bytes.
#pragma once

#include <cstddef>
#include <string>

struct UpdaterImage {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// By resource number: 143 the background tile, 128 the icon. Empty when
// there is no such image.
UpdaterImage FindUpdaterImage(int id);
// By file name, as picture controls of the templates name them.
UpdaterImage FindUpdaterImage(const std::string& name);
