// Start-up: with a display the main window runs; without one, the same core
// runs the command line through the console and ends.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/core/command_words.h"
#include "app/core/count/count_server.h"
#include "app/core/environment/script_environment.h"
#include "app/core/start_rules.h"
#include "app/core/tallyleaf_core.h"
#include "app/main_window_library.h"
#include "platform/console_user_interface.h"
#include "platform/temporary_files.h"
#include "platform/worker_process.h"

namespace {

int RunWithoutDisplay() {
    // A run that counts has its first worker start while the program reads
    // its settings, its registry and its list.
    if (CommandWordsCount()) AskFirstCountWorker();
    ConsoleUserInterface ui;
    CTallyleafCore core(ui);
    core.OnInitDialog();
    // No window can wait for input: the run ends after the last word.
    if (!core.HasEnded()) core.RunExitPath();
    return core.DialogResult();
}

}  // namespace

int main(int argc, char** argv) {
    AdoptLaunchedCountServer();
    // A file past the size limit (ulimit -f) is a write that failed, told
    // and counted as any other, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::EndWorkersWithTerminationSignals();
    // Put in front of the above: a signal removes the temporary files of
    // writes in progress (those of the libraries too, which enter theirs in
    // the program's table) before the workers and the program end.
    platform::RemoveTemporaryFilesOnTerminationSignals();
    InitCommandWords(argc, argv);
    int result = 0;
    if (!DisplayNamed() || !RunMainWindowLibrary(argc, argv, result)) result = RunWithoutDisplay();
    FlushScriptEnvironment();
    std::exit(result);  // the system keeps the low 8 bits
}
