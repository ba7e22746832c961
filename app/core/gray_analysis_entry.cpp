#include "app/core/gray_analysis_entry.h"

// Until the Gray/BW Analysis dialog exists the button does nothing.
void RunGrayAnalysisDialog(UserInterface&) {}
