/*
 * Finds an embedded picture by file name, searching from front to back.
 */
#include "resources/embedded_images.h"

// The match is exact, including case and extension. The result points into the list that
// EmbeddedImages returns, so the caller does not free it.
const EmbeddedImage* FindEmbeddedImage(const std::string& name) {
    for (const EmbeddedImage& image : EmbeddedImages())
        if (name == image.name) return &image;
    return nullptr;
}
