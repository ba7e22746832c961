#include "app/ui/dialog_builder.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

#include "app/ui/link_label_ctrl.h"
#include "app/ui/wx_text.h"
#include "resources/embedded_images.h"

#include <wx/image.h>
#include <wx/mstream.h>

wxBitmap PngBitmap(const unsigned char* data, std::size_t size, const wxSize& scaledTo) {
    if (!data) return wxNullBitmap;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(data, size);
    wxImage picture(stream, wxBITMAP_TYPE_PNG);
    if (!picture.IsOk()) return wxNullBitmap;
    if (scaledTo.x > 0 && scaledTo.y > 0 && picture.GetSize() != scaledTo)
        picture.Rescale(scaledTo.x, scaledTo.y, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(picture);
}

wxBitmap EmbeddedBitmap(const std::string& name, const wxSize& size) {
    const EmbeddedImage* image = FindEmbeddedImage(name);
    return image ? PngBitmap(image->data, image->size, size) : wxNullBitmap;
}

wxRect DialogBuilder::ToPixels(wxWindow* parent, int x, int y, int cx, int cy) {
    wxPoint pos = parent->ConvertDialogToPixels(wxPoint(x, y));
    wxSize size = parent->ConvertDialogToPixels(wxSize(cx, cy));
    return wxRect(pos, size);
}

std::map<int, wxWindow*> DialogBuilder::Build(wxWindow* parent, const res::DialogTemplate& tpl) {
    using res::ControlKind;
    std::map<int, wxWindow*> controls;
    parent->SetClientSize(parent->ConvertDialogToPixels(wxSize(tpl.cx, tpl.cy)));
    for (const res::ControlTemplate& c : tpl.controls) {
        wxRect r = ToPixels(parent, c.x, c.y, c.cx, c.cy);
        wxWindowID id = c.id > 0 ? c.id : wxID_ANY;
        wxString text = ToWx(c.text);
        wxWindow* w = nullptr;
        long border = (c.flags & res::kBorder) ? wxBORDER_SUNKEN : 0;
        switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* b = new wxButton(parent, id, text, r.GetPosition(), r.GetSize());
            if (c.kind == ControlKind::DefPushButton) b->SetDefault();
            w = b;
            break;
        }
        case ControlKind::Edit: {
            long style = border;
            if (c.flags & res::kReadOnly) style |= wxTE_READONLY;
            if (c.flags & res::kMultiLine) style |= wxTE_MULTILINE;
            if (c.flags & res::kWantReturn) style |= wxTE_PROCESS_ENTER;
            if (c.flags & res::kPassword) style |= wxTE_PASSWORD;
            if (c.flags & res::kHScroll) style |= wxHSCROLL;
            if (c.flags & res::kRight) style |= wxTE_RIGHT;
            if (c.flags & res::kCentre) style |= wxTE_CENTRE;
            auto* t = new wxTextCtrl(parent, id, text, r.GetPosition(), r.GetSize(), style);
            if ((c.flags & res::kNumber) && !(c.flags & res::kReadOnly))
                t->SetValidator(wxTextValidator(wxFILTER_DIGITS));
            w = t;
            break;
        }
        case ControlKind::Link:
            w = new CLinkLabelCtrl(parent, id, text, r.GetPosition(), r.GetSize());
            break;
        case ControlKind::Static: {
            long style = (c.flags & res::kCentre) ? wxALIGN_CENTRE_HORIZONTAL : (c.flags & res::kRight) ? wxALIGN_RIGHT : 0;
            w = new wxStaticText(parent, id, text, r.GetPosition(), r.GetSize(), style | wxST_NO_AUTORESIZE);
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new wxCheckBox(parent, id, text, r.GetPosition(), r.GetSize(),
                                       (c.flags & res::kTextLeft) ? wxALIGN_RIGHT : 0);
            // GTK's labels run wider than the template's font: widen the box
            // so the label is not cut, keeping the tick where it was.
            int missing = box->GetBestSize().x - r.width;
            if (missing > 0) {
                if (c.flags & res::kTextLeft) r.x = std::max(0, r.x - missing);
                r.width += missing;
                box->SetSize(r);
            }
            w = box;
            break;
        }
        case ControlKind::RadioButton:
            w = new wxRadioButton(parent, id, text, r.GetPosition(), r.GetSize(), (c.flags & res::kGroup) ? wxRB_GROUP : 0);
            break;
        case ControlKind::ComboBox:
            w = new wxComboBox(parent, id, wxString(), r.GetPosition(), r.GetSize(), 0, nullptr,
                               (c.flags & res::kSort) ? wxCB_SORT : 0);
            break;
        case ControlKind::DropList:
            w = new wxChoice(parent, id, r.GetPosition(), r.GetSize());
            break;
        case ControlKind::ListBox:
            w = new wxListBox(parent, id, r.GetPosition(), r.GetSize(), 0, nullptr, border);
            break;
        case ControlKind::ListView:
            w = new wxListCtrl(parent, id, r.GetPosition(), r.GetSize(), wxLC_REPORT | wxLC_VIRTUAL | border);
            break;
        case ControlKind::GroupBox:
            w = new wxStaticBox(parent, id, text, r.GetPosition(), r.GetSize());
            break;
        case ControlKind::Picture:
            w = new wxStaticBitmap(parent, id, EmbeddedBitmap(c.text, r.GetSize()), r.GetPosition(), r.GetSize());
            break;
        case ControlKind::DirTree:
            w = new wxGenericDirCtrl(parent, id, wxDirDialogDefaultFolderStr, r.GetPosition(), r.GetSize(),
                                     wxDIRCTRL_DIR_ONLY | border);
            break;
        }
        if (!w) continue;
        if (c.flags & res::kDisabled) w->Disable();
        if (c.flags & res::kHidden) w->Hide();
        if (c.id > 0) controls[c.id] = w;
    }
    return controls;
}
