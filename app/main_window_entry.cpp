/*
 * Fills the command words first, then runs the window and turns its success into 1.
 */
#include "app/main_window_entry.h"

#include "app/core/command_words.h"
#include "app/ui/tallyleaf_app.h"

extern "C" __attribute__((visibility("default"))) int TallyleafRunMainWindow(int argc, char** argv, int* result) {
    InitCommandWords(argc, argv);
    return RunMainWindow(argc, argv, *result) ? 1 : 0;
}
