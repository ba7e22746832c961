// The look the Updater's dialogs share: a bitmap tiled over the whole
// client area, with the controls drawn over it.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dialog.h>

#include <map>
#include <vector>

#include "resources/resource_types.h"

// An image of the library's artwork, or an invalid bitmap.
wxBitmap LoadUpdaterBitmap(int resourceId);

class CBackgroundBitmap {
public:
    virtual ~CBackgroundBitmap() = default;

    // Drops the bitmap held so far. Id 0 holds none and answers 1; else 1
    // when the library's bitmap of that number was loaded, 0 when not.
    int LoadBackground(int resourceId);

    // Tiles the bitmap from the target's origin over a width x height area
    // of the rectangle; 0 (nothing drawn) when no bitmap is held.
    int TileBackground(wxDC& dc, const wxRect& rect) const;

    // Where the tiles of an area go, row by row.
    static std::vector<wxPoint> TileOrigins(const wxSize& area, const wxSize& tile);

    bool HasBackground() const { return m_bitmap.IsOk(); }

protected:
    wxBitmap m_bitmap;
};

// A dialog without an owner, built from one of the library's templates.
class CBackgroundDialog : public wxDialog, public CBackgroundBitmap {
public:
    explicit CBackgroundDialog(int templateId, long extraStyle = 0);

    wxWindow* Control(int id) const;
    void SetItemText(int id, const std::string& text);
    std::string GetItemText(int id) const;

    // Ends a modal run with the result; ignored when not running.
    void EndWith(int result);

protected:
    // A button of the template was pressed.
    virtual void OnCommand(int id);
    // The title bar's close button or Alt+F4.
    virtual void OnCloseWindow(wxCloseEvent& event);
    // Enter and Esc end neither the status window nor the offer.
    void SwallowEnterAndEscape();

private:
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event) { OnCommand(event.GetId()); }
    void OnCharHook(wxKeyEvent& event);

    std::map<int, wxWindow*> m_controls;
    bool m_bSwallowKeys = false;
};

// "About Updater": the icon, the version line and OK.
class CUpdaterAboutDlg : public CBackgroundDialog {
public:
    CUpdaterAboutDlg();
};
