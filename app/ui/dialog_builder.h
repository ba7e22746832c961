// Builds a window's controls from a dialog template and lays them out for
// this desktop: dialog units become pixels through the window's own font,
// every control gets at least the size its text needs, combo boxes are one
// line high, and the window grows so that no control covers another that
// the template kept apart.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "resources/resource_types.h"

class DialogBuilder {
public:
    // Makes a control of the template's kind itself (the main window's list
    // is a view of the model); null leaves it to the builder.
    using ControlFactory = std::function<wxWindow*(const res::ControlTemplate&, const wxRect&)>;

    // Creates every control of the template as a child of `parent` at the
    // template's place; Fit then lays them out.
    DialogBuilder(wxWindow* parent, const res::DialogTemplate& tpl, const ControlFactory& custom = {});

    // The layout step: measures every control's text as it now stands,
    // places the controls and sizes the parent's client area to hold them.
    // It starts from the template each time, so it may run again after a
    // dialog changed its texts. It names the controls for screen readers
    // too, by the texts that label them.
    void Fit();

    const std::map<int, wxWindow*>& Controls() const { return m_controls; }
    // The controls in template order (null where one could not be made).
    const std::vector<wxWindow*>& InTemplateOrder() const { return m_ordered; }
    const res::DialogTemplate& Template() const { return m_tpl; }
    wxSize ClientSize() const { return m_clientSize; }

    // Builds and fits in one step; returns the controls by id.
    static std::map<int, wxWindow*> Build(wxWindow* parent, const res::DialogTemplate& tpl);
    static wxRect ToPixels(wxWindow* parent, int x, int y, int cx, int cy);

    // The size a control needs to show its text whole, for a control of
    // the template's kind placed at `tplRect`.
    static wxSize NeededSize(wxWindow* control, const res::ControlTemplate& c, const wxRect& tplRect);
    // The extent of a control's shown text (mnemonic marks removed), over
    // all of its lines.
    static wxSize TextExtent(wxWindow* control);

private:
    void NameControls();

    wxWindow* m_parent;
    res::DialogTemplate m_tpl;
    std::map<int, wxWindow*> m_controls;
    std::vector<wxWindow*> m_ordered;
    wxSize m_clientSize;
};

// A PNG held in memory, scaled to size when given; wxNullBitmap when it
// cannot be decoded.
wxBitmap PngBitmap(const unsigned char* data, std::size_t size, const wxSize& scaledTo = wxDefaultSize);

// An image of the program's own artwork, scaled to size when given.
wxBitmap EmbeddedBitmap(const std::string& name, const wxSize& size = wxDefaultSize);
