/*
 * Keeps two separate process-wide records, a flag that some write failed and the set of failure
 * texts already printed; clearing one leaves the other as it was.
 */
#include "app/core/environment/write_failures.h"

#include <cstdio>
#include <set>

namespace {

bool g_writeFailed = false;
std::set<std::string> g_told;  // in this count

}  // namespace

void NoteWriteFailure() { g_writeFailed = true; }
bool AnyWriteFailed() { return g_writeFailed; }
void ForgetWriteFailures() { g_writeFailed = false; }

void TellWriteFailure(const std::string& failed)
{
    if (g_told.insert(failed).second)
        std::fprintf(stderr, "Tallyleaf: can't write %s\n", failed.c_str());
}

void ForgetToldWriteFailures() { g_told.clear(); }
