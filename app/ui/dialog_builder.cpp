/*
 * Turns a dialog template into live controls, sizes them to their texts and names them for screen
 * readers. The constructor makes one window per template entry, through the caller's factory or
 * CreateControl, and records it in m_ordered at the same index. Fit then measures each window with
 * NeededSize, passes the boxes to FitTemplateLayout, applies the rectangles it returns and ends
 * with NameControls. The shared index between m_tpl.controls and m_ordered ties these steps
 * together, so a control that could not be made keeps its place as a null.
 */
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
#include <wx/treectrl.h>
#include <wx/valtext.h>

#include <algorithm>

#include <wx/dcscreen.h>

#include "app/ui/folder_tree_accessible.h"
#include "app/ui/gtk_widgets.h"
#include "app/ui/link_label_ctrl.h"
#include "app/ui/template_layout.h"
#include "app/ui/wx_text.h"
#include "resources/embedded_images.h"
#include "resources/tallyleaf_ids.h"

#include <wx/image.h>
#include <wx/mstream.h>

wxBitmap PngBitmap(const unsigned char* data, std::size_t size, const wxSize& scaledTo) {
    if (!data) return wxNullBitmap;
    // The handler is registered on first use only, and wxImage owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(data, size);
    wxImage picture(stream, wxBITMAP_TYPE_PNG);
    if (!picture.IsOk()) return wxNullBitmap;
    // The default size is -1 by -1, which fails this test and leaves the picture at its own size.
    if (scaledTo.x > 0 && scaledTo.y > 0 && picture.GetSize() != scaledTo)
        picture.Rescale(scaledTo.x, scaledTo.y, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(picture);
}

wxBitmap EmbeddedBitmap(const std::string& name, const wxSize& size) {
    const EmbeddedImage* image = FindEmbeddedImage(name);
    return image ? PngBitmap(image->data, image->size, size) : wxNullBitmap;
}

// The conversion depends on the parent's font, so the font must be set before the builder is made.
// With an average character of 8 by 16 pixels, a size of 40 by 16 dialog units becomes 80 by 32
// pixels.
wxRect DialogBuilder::ToPixels(wxWindow* parent, int x, int y, int cx, int cy) {
    wxPoint pos = parent->ConvertDialogToPixels(wxPoint(x, y));
    wxSize size = parent->ConvertDialogToPixels(wxSize(cx, cy));
    return wxRect(pos, size);
}

namespace {

wxWindow* CreateControl(wxWindow* parent, const res::ControlTemplate& c, const wxRect& r) {
    using res::ControlKind;
    // Template ids of zero or below don't identify a control, so wx picks an id; the constructor
    // leaves such controls out of the id map too.
    wxWindowID id = c.id > 0 ? c.id : wxID_ANY;
    wxString text = ToWx(c.text);
    long border = (c.flags & res::kBorder) ? wxBORDER_SUNKEN : 0;
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* b = new wxButton(parent, id, text, r.GetPosition(), r.GetSize());
        if (c.kind == ControlKind::DefPushButton) b->SetDefault();
        return b;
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
        // Only a field the user can type in gets the digits filter; a read-only one may show other
        // text.
        if ((c.flags & res::kNumber) && !(c.flags & res::kReadOnly)) t->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        return t;
    }
    case ControlKind::Link:
        return new CLinkLabelCtrl(parent, id, text, r.GetPosition(), r.GetSize());
    case ControlKind::Static: {
        long style = (c.flags & res::kCentre) ? wxALIGN_CENTRE_HORIZONTAL : (c.flags & res::kRight) ? wxALIGN_RIGHT : 0;
        // Without wxST_NO_AUTORESIZE a label would resize itself whenever its text is set, undoing
        // the size that Fit gave it.
        return NewLabel(parent, id, text, r.GetPosition(), r.GetSize(), style | wxST_NO_AUTORESIZE);
    }
    case ControlKind::CheckBox:
        if (c.flags & res::kTextLeft) return NewTextLeftCheckBox(parent, id, text, r.GetPosition(), r.GetSize());
        return new wxCheckBox(parent, id, text, r.GetPosition(), r.GetSize());
    case ControlKind::RadioButton:
        // A button with kGroup starts a new group and the radio buttons made after it join that
        // group, so the template's order decides which ones exclude each other.
        return new wxRadioButton(parent, id, text, r.GetPosition(), r.GetSize(), (c.flags & res::kGroup) ? wxRB_GROUP : 0);
    case ControlKind::ComboBox:
        return new wxComboBox(parent, id, wxString(), r.GetPosition(), wxSize(r.width, -1), 0, nullptr,
                              (c.flags & res::kSort) ? wxCB_SORT : 0);
    case ControlKind::DropList:
        return new wxChoice(parent, id, r.GetPosition(), wxSize(r.width, -1));
    case ControlKind::ListBox:
        return new wxListBox(parent, id, r.GetPosition(), r.GetSize(), 0, nullptr, border);
    case ControlKind::ListView:
        return new wxListCtrl(parent, id, r.GetPosition(), r.GetSize(), wxLC_REPORT | wxLC_VIRTUAL | border);
    case ControlKind::GroupBox:
        return new wxStaticBox(parent, id, text, r.GetPosition(), r.GetSize());
    case ControlKind::Picture:
        // For a picture the template's text is the name of the image, which is scaled to the
        // control's pixel size.
        return new wxStaticBitmap(parent, id, EmbeddedBitmap(c.text, r.GetSize()), r.GetPosition(), r.GetSize());
    case ControlKind::DirTree: {
        auto* folders = new wxGenericDirCtrl(parent, id, wxDirDialogDefaultFolderStr, r.GetPosition(), r.GetSize(),
                                             wxDIRCTRL_DIR_ONLY | border);
        if (wxTreeCtrl* tree = folders->GetTreeCtrl()) MakeFolderTreeReadable(*tree);
        return folders;
    }
    }
    // Reached for a kind that has no case above; the caller stores the null and skips the control
    // from then on.
    return nullptr;
}

// The size GTK asks for, without wx's floor of a standard button width: a
// button needs room for its text, not the width of "Cancel".
wxSize ThemeSize(wxWindow* w) {
    auto* button = dynamic_cast<wxButton*>(w);
    if (!button) return w->GetBestSize();
    long style = button->GetWindowStyleFlag();
    // The exact-fit style is set just for the measurement. The best size is cached, so it is
    // dropped here to make GTK's answer count, and again after the style is restored so that later
    // callers don't get the narrow size.
    button->SetWindowStyleFlag(style | wxBU_EXACTFIT);
    button->InvalidateBestSize();
    wxSize size = button->GetBestSize();
    button->SetWindowStyleFlag(style);
    button->InvalidateBestSize();
    return size;
}

}  // namespace

wxSize DialogBuilder::TextExtent(wxWindow* control) {
    wxString text = wxControl::RemoveMnemonics(control->GetLabel());
    // Each later match overrides the earlier one: a text control is a wxControl as well, but its
    // contents are what it shows, so its value wins over its label.
    if (auto* c = dynamic_cast<wxControl*>(control)) text = c->GetLabelText();
    if (auto* t = dynamic_cast<wxTextCtrl*>(control)) text = t->GetValue();
    if (text.empty()) return wxSize(0, 0);
    wxScreenDC dc;
    dc.SetFont(control->GetFont());
    wxCoord w = 0, h = 0;
    dc.GetMultiLineTextExtent(text, &w, &h);
    return wxSize(w, h);
}

wxSize DialogBuilder::NeededSize(wxWindow* control, const res::ControlTemplate& c, const wxRect& tplRect) {
    using res::ControlKind;
    wxSize size = tplRect.GetSize();
    switch (c.kind) {
    case ControlKind::Static: {
        auto* label = dynamic_cast<wxStaticText*>(control);
        wxSize text = TextExtent(control);
        int lineHeight = control->GetCharHeight();
        // A label the template gave room for two lines or more wraps at its
        // width, as it did where it was drawn; a one-line label widens.
        if (label && text.x > size.x && size.y >= 2 * lineHeight) {
            // Wrapping puts line breaks into the label, so the text is measured again for its new
            // width and height. A single word wider than the template still widens the control
            // through the maximum below.
            label->Wrap(size.x);
            text = TextExtent(control);
        }
        return wxSize(std::max(size.x, text.x), std::max(size.y, text.y));
    }
    case ControlKind::Link:
        return TextExtent(control);  // a link is as large as its text
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        wxSize need = ThemeSize(control);
        wxSize text = TextExtent(control);
        // Neither the template, the theme nor the bare text may be cut short, so each dimension
        // takes the largest of the three.
        return wxSize(std::max({size.x, need.x, text.x}), std::max({size.y, need.y, text.y}));
    }
    case ControlKind::Edit:
        // A multi-line field keeps the template's size whatever it contains; a one-line field
        // keeps its width and grows only in height, to what the theme needs for a line.
        if (c.flags & res::kMultiLine) return size;
        return wxSize(size.x, std::max(size.y, control->GetBestSize().y));
    case ControlKind::ComboBox:
    case ControlKind::DropList:
        // The template's height held the dropped-down list; the box itself
        // is one line.
        return wxSize(size.x, control->GetBestSize().y);
    default:
        return size;
    }
}

namespace {

// The few controls that no text of their window stands beside, by
// template and control (ids repeat across templates).
const std::map<std::pair<int, int>, const char*> kUnlabelledNames = {
    {{ids::IDD_TALLYLEAF_DIALOG, ids::IDC_FILE_LIST}, "File list"},
    {{ids::IDD_PROCESSING, ids::IDC_PROCESSING_STATUS}, "Status"},
    {{ids::IDD_FOLDER_CHOOSER, ids::IDC_FOLDER_TREE}, "Folders"},
};

bool NeedsName(res::ControlKind kind) {
    using res::ControlKind;
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::DropList:
    case ControlKind::ListBox:
    case ControlKind::ListView:
    case ControlKind::DirTree: return true;
    default: return false;  // buttons, check boxes and texts read their own text
    }
}

// The text that labels a control, as the template places it: the nearest
// text on its left on the same line, else the nearest just above it; -1
// when none does. The texts as they now stand: a dialog may set its prompt
// itself.
int LabelOf(const res::DialogTemplate& tpl, const std::vector<wxWindow*>& controls, const res::ControlTemplate& c) {
    const res::ControlTemplate* left = nullptr;
    const res::ControlTemplate* above = nullptr;
    auto textOf = [&](const res::ControlTemplate& s) {
        // The index comes from the entry's address, so `s` must be an element of tpl.controls
        // itself, not a copy, and `controls` must run parallel to it. A null window gives an empty
        // text and is passed over.
        auto* label = dynamic_cast<wxControl*>(controls[static_cast<std::size_t>(&s - tpl.controls.data())]);
        return label ? label->GetLabelText() : wxString();
    };
    for (const res::ControlTemplate& s : tpl.controls) {
        if (s.kind != res::ControlKind::Static || textOf(s).empty()) continue;
        // The two vertical spans must overlap: a text at y 10 with height 8 shares a line with a
        // field at y 8 with height 12, since 10 < 20 and 18 > 8.
        bool sameLine = s.y < c.y + c.cy && s.y + s.cy > c.y;
        // All of this is in dialog units. The text may reach up to 4 units into the control, and
        // the one whose right edge lies furthest right wins; on a tie the earlier one stays.
        if (sameLine && s.x + s.cx <= c.x + 4 && (!left || s.x + s.cx > left->x + left->cx)) left = &s;
        bool overlapsAcross = s.x < c.x + c.cx && s.x + s.cx > c.x;
        int gap = c.y - (s.y + s.cy);
        // A text at y 20 with height 8 ends at 28, so a control at y 31 has a gap of 3 and
        // qualifies. The range allows a slight overlap of 2 units, and the lowest such text wins.
        if (overlapsAcross && gap >= -2 && gap <= 12 && (!above || s.y + s.cy > above->y + above->cy)) above = &s;
    }
    const res::ControlTemplate* label = left ? left : above;
    return label ? static_cast<int>(label - tpl.controls.data()) : -1;
}

// A label's text as a name: on one line, without its colon.
wxString NameFromLabel(wxWindow* label) {
    // The cast holds for an index from LabelOf, which passes over any entry that is not a
    // wxControl because its text comes out empty.
    wxString text = dynamic_cast<wxControl*>(label)->GetLabelText();
    // NeededSize may have wrapped the label before the names are set, so its line breaks become
    // spaces here.
    text.Replace("\n", " ");
    // Trailing spaces go first, or they would hide the colon from the next test: "Name: " becomes
    // "Name".
    text.Trim();
    if (text.EndsWith(":")) text.RemoveLast();
    return text;
}

}  // namespace

DialogBuilder::DialogBuilder(wxWindow* parent, const res::DialogTemplate& tpl, const ControlFactory& custom)
    : m_parent(parent), m_tpl(tpl) {
    for (const res::ControlTemplate& c : m_tpl.controls) {
        wxRect r = ToPixels(parent, c.x, c.y, c.cx, c.cy);
        wxWindow* w = custom ? custom(c, r) : nullptr;
        if (!w) w = CreateControl(parent, c, r);
        // Stored before the null check, so that m_ordered stays in step with the template's
        // entries.
        m_ordered.push_back(w);
        if (!w) continue;
        if (c.flags & res::kDisabled) w->Disable();
        if (c.flags & res::kHidden) w->Hide();
        // When an id occurs twice in a template, the map keeps the later control; m_ordered holds
        // both.
        if (c.id > 0) m_controls[c.id] = w;
    }
}

void DialogBuilder::NameControls() {
    // Every text labels the control it stands beside, or none: left alone,
    // GTK ties a text to whatever control was made after it.
    std::vector<wxWindow*> labelled(m_tpl.controls.size(), nullptr);
    for (std::size_t i = 0; i < m_tpl.controls.size(); ++i) {
        const res::ControlTemplate& c = m_tpl.controls[i];
        if (!m_ordered[i] || !NeedsName(c.kind)) continue;
        // A fixed name takes precedence over any text nearby, and such a control claims no label.
        auto known = kUnlabelledNames.find({m_tpl.id, c.id});
        if (known != kUnlabelledNames.end()) {
            SetAccessibleName(m_ordered[i], known->second);
            continue;
        }
        int label = LabelOf(m_tpl, m_ordered, c);
        if (label < 0) continue;
        // Two controls may find the same text: both take their name from it, but the text is tied
        // to the later one only.
        labelled[static_cast<std::size_t>(label)] = m_ordered[i];
        SetAccessibleName(m_ordered[i], NameFromLabel(m_ordered[static_cast<std::size_t>(label)]));
    }
    // A second pass, because a text can be claimed by a control anywhere in the template.
    // Unclaimed texts are passed a null.
    for (std::size_t i = 0; i < m_tpl.controls.size(); ++i)
        if (m_ordered[i] && m_tpl.controls[i].kind == res::ControlKind::Static) SetLabelFor(m_ordered[i], labelled[i]);
}

void DialogBuilder::Fit() {
    std::vector<LayoutBox> boxes;
    std::vector<wxWindow*> placed;
    for (std::size_t i = 0; i < m_tpl.controls.size(); ++i) {
        wxWindow* w = m_ordered[i];
        if (!w) continue;
        const res::ControlTemplate& c = m_tpl.controls[i];
        wxRect r = ToPixels(m_parent, c.x, c.y, c.cx, c.cy);
        wxSize need = NeededSize(w, c, r);
        LayoutBox box;
        box.tpl = LayoutRect{r.x, r.y, r.width, r.height};
        box.w = need.x;
        box.h = need.y;
        box.growsLeft = (c.kind == res::ControlKind::CheckBox && (c.flags & res::kTextLeft)) ||
                        (c.kind == res::ControlKind::Static && (c.flags & res::kRight));
        box.container = c.kind == res::ControlKind::GroupBox;
        boxes.push_back(box);
        // Boxes and windows are added together, with nulls left out of both, so that the rectangle
        // at an index belongs to the window at that index below.
        placed.push_back(w);
    }
    wxSize client = m_parent->ConvertDialogToPixels(wxSize(m_tpl.cx, m_tpl.cy));
    wxSize gap = m_parent->ConvertDialogToPixels(wxSize(4, 2));
    LayoutResult fitted = FitTemplateLayout(boxes, client.x, client.y, gap.x, gap.y);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const LayoutRect& r = fitted.rects[i];
        placed[i]->SetSize(r.x, r.y, r.w, r.h);
    }
    m_clientSize = wxSize(fitted.clientW, fitted.clientH);
    m_parent->SetClientSize(m_clientSize);
    // Run on every Fit, so a prompt that the dialog has changed since is read again for the names.
    NameControls();
}

// The builder ends here but the controls live on as children of `parent`; the returned map only
// points at them and lacks those without a positive id.
std::map<int, wxWindow*> DialogBuilder::Build(wxWindow* parent, const res::DialogTemplate& tpl) {
    DialogBuilder builder(parent, tpl);
    builder.Fit();
    return builder.Controls();
}
