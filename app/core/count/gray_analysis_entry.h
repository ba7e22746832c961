// The Options dialog's "Add exceptions to Gray/BW Analysis" button runs the
// Gray/BW Analysis dialog through this one function; the colour work
// supplies its body.
#pragma once

class UserInterface;

// Runs the Gray/BW Analysis dialog modally; its result is of no interest.
void RunGrayAnalysisDialog(UserInterface& ui);
