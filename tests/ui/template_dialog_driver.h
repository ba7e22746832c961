// Finding the program's dialogs among the open windows and pressing their
// buttons, as a person would.
#pragma once

#include <wx/app.h>

#include <functional>

#include "app/ui/template_dialog.h"

// The first open dialog that `wanted` accepts; null when there is none.
inline CTemplateDialog* FindTemplateDialog(const std::function<bool(CTemplateDialog&)>& wanted) {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CTemplateDialog*>(w); dialog && wanted(*dialog)) return dialog;
    return nullptr;
}

inline void Click(CTemplateDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.Control(id));
    dialog.Control(id)->GetEventHandler()->ProcessEvent(click);
}
