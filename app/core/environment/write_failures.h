// Files this run could not write. Each failure is shown where it happens;
// an unattended run that lost a file also ends with a failing status.
#pragma once

#include <string>

void NoteWriteFailure();
bool AnyWriteFailed();
void ForgetWriteFailures();

// Says on standard error that a file could not be written and why
// ("Tallyleaf: can't write <failed>", failed being "path: reason"): once a
// count for each, as the values published for scripts are written again and
// again and would fail each time alike.
void TellWriteFailure(const std::string& failed);
// The next count tells its failures again.
void ForgetToldWriteFailures();
