// The program's own artwork, embedded as PNG files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct EmbeddedImage {
    const char* name;  // file name in resources/images, e.g. "splash.png"
    const unsigned char* data;
    std::size_t size;
};

const std::vector<EmbeddedImage>& EmbeddedImages();
const EmbeddedImage* FindEmbeddedImage(const std::string& name);
