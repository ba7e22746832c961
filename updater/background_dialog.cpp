/*
 * Builds dialogs from the library's templates and paints a tiled bitmap behind their controls. The
 * constructor looks up the template, has DialogBuilder create the controls, loads the pictures and
 * then binds the events. Buttons, Enter and Esc all arrive at the virtual OnCommand, while a close
 * request goes to OnCloseWindow, and both finish through EndWith. A derived dialog changes its
 * results by overriding those two.
 */
#include "updater/background_dialog.h"

#include <wx/dcclient.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/ui/dialog_builder.h"
#include "app/ui/wx_text.h"
#include "updater/updater_ids.h"
#include "updater/updater_images.h"
#include "updater/updater_resources.h"

namespace {

wxBitmap BitmapFromPng(const UpdaterImage& image) { return PngBitmap(image.data, image.size); }

long DialogStyle(const res::DialogTemplate& tpl)
{
    long style = wxCAPTION | wxDIALOG_NO_PARENT;
    if (tpl.flags & res::kSystemMenu)
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    return style;
}

const res::DialogTemplate& TemplateOf(int templateId)
{
    // Static, because callers keep a reference to it after the call; an unknown id thus gives an
    // empty dialog rather than a null pointer.
    static const res::DialogTemplate none{0, "", 100, 50, 0, 0, {}};
    const res::DialogTemplate* tpl = UpdaterResources().FindDialog(templateId);
    return tpl ? *tpl : none;
}

}  // namespace

wxBitmap LoadUpdaterBitmap(int resourceId) { return BitmapFromPng(FindUpdaterImage(resourceId)); }

int CBackgroundBitmap::LoadBackground(int resourceId)
{
    m_bitmap = resourceId == 0 ? wxBitmap() : LoadUpdaterBitmap(resourceId);
    return resourceId == 0 || m_bitmap.IsOk() ? 1 : 0;
}

std::vector<wxPoint> CBackgroundBitmap::TileOrigins(const wxSize& area, const wxSize& tile)
{
    std::vector<wxPoint> origins;
    // A step of zero or less would keep the loops below from ever reaching the edge.
    if (tile.x <= 0 || tile.y <= 0)
        return origins;
    // Tiles at the right and bottom may run over the edge: an area of 250 x 100 with tiles of 100
    // x 100 gets x = 0, 100 and 200 in one row.
    for (int y = 0; y < area.y; y += tile.y)
        for (int x = 0; x < area.x; x += tile.x)
            origins.emplace_back(x, y);
    return origins;
}

int CBackgroundBitmap::TileBackground(wxDC& dc, const wxRect& rect) const
{
    if (!m_bitmap.IsOk())
        return 0;
    for (const wxPoint& at : TileOrigins(rect.GetSize(), m_bitmap.GetSize()))
        dc.DrawBitmap(m_bitmap, at);
    return 1;
}

CBackgroundDialog::CBackgroundDialog(int templateId, long extraStyle)
    : wxDialog(nullptr, wxID_ANY, ToWx(TemplateOf(templateId).caption), wxDefaultPosition, wxDefaultSize,
               DialogStyle(TemplateOf(templateId)) | extraStyle)
{
    const res::DialogTemplate& tpl = TemplateOf(templateId);
    m_controls = DialogBuilder::Build(this, tpl);
    for (const res::ControlTemplate& c : tpl.controls) {
        if (c.kind != res::ControlKind::Picture)
            continue;
        // For a picture the template's text names the image; an id without a static bitmap behind
        // it is skipped.
        if (auto* picture = dynamic_cast<wxStaticBitmap*>(Control(c.id)))
            picture->SetBitmap(BitmapFromPng(FindUpdaterImage(c.text)));
    }
    Bind(wxEVT_PAINT, &CBackgroundDialog::OnPaint, this);
    Bind(wxEVT_BUTTON, &CBackgroundDialog::OnButton, this);
    // The handler is virtual, so binding the base method still reaches a derived override.
    Bind(wxEVT_CLOSE_WINDOW, &CBackgroundDialog::OnCloseWindow, this);
    Bind(wxEVT_CHAR_HOOK, &CBackgroundDialog::OnCharHook, this);
    Centre();
}

wxWindow* CBackgroundDialog::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CBackgroundDialog::SetItemText(int id, const std::string& text)
{
    // SetLabelText shows an ampersand as it is, where SetLabel takes it as a mnemonic mark.
    if (auto* label = dynamic_cast<wxStaticText*>(Control(id)))
        label->SetLabelText(ToWx(text));
    else if (wxWindow* w = Control(id))
        w->SetLabel(ToWx(text));
}

std::string CBackgroundDialog::GetItemText(int id) const
{
    wxWindow* w = Control(id);
    return w ? FromWx(w->GetLabel()) : std::string();
}

void CBackgroundDialog::EndWith(int result)
{
    if (IsModal())
        EndModal(result);
}

void CBackgroundDialog::OnCommand(int id)
{
    // These two ids are also the modal results; other buttons leave the dialog open.
    if (id == 1 || id == 2)
        EndWith(id);
}

void CBackgroundDialog::OnCloseWindow(wxCloseEvent&) { EndWith(2); }

void CBackgroundDialog::SwallowEnterAndEscape() { m_bSwallowKeys = true; }

// The hook sees keys before the focused control does, so Enter gives command 1 whichever button
// has the focus. Swallowed keys are neither skipped nor turned into a command.
void CBackgroundDialog::OnCharHook(wxKeyEvent& event)
{
    int key = event.GetKeyCode();
    bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (!enter && key != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (!m_bSwallowKeys)
        OnCommand(enter ? 1 : 2);
}

void CBackgroundDialog::OnPaint(wxPaintEvent&)
{
    // A paint handler must create this object even when nothing is drawn, or the window may stay
    // marked for repainting.
    wxPaintDC dc(this);
    // Without a bitmap the window keeps the theme's own background.
    TileBackground(dc, wxRect(wxPoint(0, 0), GetClientSize()));
}

CUpdaterAboutDlg::CUpdaterAboutDlg() : CBackgroundDialog(updater_ids::IDD_ABOUTBOX) {}
