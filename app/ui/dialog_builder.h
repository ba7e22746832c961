// Builds a window's controls from a dialog template, converting dialog
// units to pixels with the window's font.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <cstddef>
#include <map>

#include "resources/resource_types.h"

class DialogBuilder {
public:
    // Creates every control of the template as a child of `parent`, whose
    // client area is sized to the template. Returns the controls by id.
    static std::map<int, wxWindow*> Build(wxWindow* parent, const res::DialogTemplate& tpl);
    static wxRect ToPixels(wxWindow* parent, int x, int y, int cx, int cy);
};

// A PNG held in memory, scaled to size when given; wxNullBitmap when it
// cannot be decoded.
wxBitmap PngBitmap(const unsigned char* data, std::size_t size, const wxSize& scaledTo = wxDefaultSize);

// An image of the program's own artwork, scaled to size when given.
wxBitmap EmbeddedBitmap(const std::string& name, const wxSize& size = wxDefaultSize);
