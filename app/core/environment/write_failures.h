// Files this run could not write. Each failure is shown where it happens;
// an unattended run that lost a file also ends with a failing status.
#pragma once

void NoteWriteFailure();
bool AnyWriteFailed();
void ForgetWriteFailures();
