#include "app/main_window_entry.h"

#include "app/core/command_words.h"
#include "app/ui/tallyleaf_app.h"
#include "platform/temporary_files.h"

extern "C" __attribute__((visibility("default"))) int TallyleafRunMainWindow(int argc, char** argv, int* result) {
    InitCommandWords(argc, argv);
    // The windows' core writes through this library's own copy of the
    // platform layer, whose temporary files the program's signal handling
    // cannot see. The library is never unloaded.
    platform::RemoveTemporaryFilesOnTerminationSignals();
    return RunMainWindow(argc, argv, *result) ? 1 : 0;
}
