#include "app/core/environment/write_failures.h"

namespace {

bool g_writeFailed = false;

}  // namespace

void NoteWriteFailure() { g_writeFailed = true; }
bool AnyWriteFailed() { return g_writeFailed; }
void ForgetWriteFailures() { g_writeFailed = false; }
