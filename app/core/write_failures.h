// Files this run could not write. Each failure is shown where it happens;
// an unattended run that lost a file also ends with a failing status.
#pragma once

void NoteWriteFailure();
bool AnyWriteFailed();
void ForgetWriteFailures();

// The exit value of an unattended run that could not write a file, and of
// a start that found the registry file damaged (the system keeps 255).
constexpr int kRunFailedExitValue = -1;
