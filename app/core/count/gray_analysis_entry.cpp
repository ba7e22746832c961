#include "app/core/count/gray_analysis_entry.h"

#include "app/core/count/gray_analysis_dlg.h"

// The file name and page number are not kept once the dialog closes.
void RunGrayAnalysisDialog(UserInterface& ui) {
    CGrayAnalysisDlg dialog(ui);
    ui.RunModal(dialog);
}
