// Validation: whether the PDF reader program named in the settings takes each
// counted file.

// Opening a counted file in the PDF reader program that the settings name,
// to learn whether the reader takes it: a reader that shows its small error
// box for the file, or exits with a failure status, refuses it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/process_group_windows.h"

class UserInterface;

class ReaderValidation {
public:
    using WindowsOpener = std::function<std::unique_ptr<ProcessGroupWindows>(pid_t group)>;

    // `openWindows` gives the windows of the started reader's process
    // group; the watch ends early once `stopRequested` answers true.
    ReaderValidation(UserInterface& ui, WindowsOpener openWindows, std::function<bool()> stopRequested);

    // 1 valid, 0 refused, -1 when the reader could not be started.
    int Validate(const std::string& readerPath, const std::string& path);

private:
    class Session;

    UserInterface& m_ui;
    WindowsOpener m_openWindows;
    std::function<bool()> m_stopRequested;
};
