// Builds a dialog template the way every window of the program is built and
// checks each control: its text fits, it lies inside the dialog, and it
// covers no control that the template kept apart from it.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "app/ui/dialog_builder.h"
#include "app/ui/wx_text.h"

inline std::string DescribeControl(const res::ControlTemplate& c) {
    return "control " + std::to_string(c.id) + " \"" + c.text + "\"";
}

// The checks of one built window; `controls` in template order.
inline void ExpectControlsFit(const res::DialogTemplate& tpl, const std::vector<wxWindow*>& controls,
                              const wxSize& client) {
    SCOPED_TRACE("template " + std::to_string(tpl.id) + " \"" + tpl.caption + "\"");
    ASSERT_EQ(controls.size(), tpl.controls.size());
    const wxRect dialog(wxPoint(0, 0), client);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        wxWindow* w = controls[i];
        const res::ControlTemplate& c = tpl.controls[i];
        ASSERT_NE(w, nullptr) << DescribeControl(c);
        const wxRect r = w->GetRect();
        EXPECT_TRUE(dialog.Contains(r)) << DescribeControl(c) << " at " << r.x << "," << r.y << " " << r.width << "x"
                                        << r.height << " outside " << client.x << "x" << client.y;

        bool hasText = dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w) ||
                       dynamic_cast<wxRadioButton*>(w);
        if (hasText) {
            wxSize text = DialogBuilder::TextExtent(w);
            wxSize inside = w->GetClientSize();
            EXPECT_LE(text.x, inside.x) << DescribeControl(c) << " text is cut at the side";
            EXPECT_LE(text.y, inside.y) << DescribeControl(c) << " text is cut below";
        }
        // A check box or radio needs its mark beside the text.
        if (dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w)) {
            EXPECT_LE(w->GetBestSize().x, r.width) << DescribeControl(c);
        }
        if (dynamic_cast<wxComboBox*>(w) || dynamic_cast<wxChoice*>(w)) {
            EXPECT_LE(r.height, w->GetBestSize().y) << DescribeControl(c) << " is more than one line high";
        }

        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const res::ControlTemplate& o = tpl.controls[j];
            wxRect ta(c.x, c.y, c.cx, c.cy), tb(o.x, o.y, o.cx, o.cy);
            if (ta.Intersects(tb) || !controls[j]) continue;
            EXPECT_FALSE(r.Intersects(controls[j]->GetRect()))
                << DescribeControl(c) << " covers " << DescribeControl(o);
        }
    }
}

// Builds the template in a dialog of its own and checks it.
inline void ExpectTemplateFits(const res::DialogTemplate& tpl) {
    auto* dialog = new wxDialog(nullptr, wxID_ANY, ToWx(tpl.caption));
    DialogBuilder builder(dialog, tpl);
    builder.Fit();
    ExpectControlsFit(tpl, builder.InTemplateOrder(), dialog->GetClientSize());
    dialog->Destroy();
}
