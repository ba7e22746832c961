/*
 * Gives the same answer, -5, whatever path and page are asked about.
 */
#include "app/core/colour_library_placeholder.h"

int PlaceholderPageColour(const std::string&, int) { return -5; }
