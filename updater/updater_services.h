// What an update check needs from its surroundings. The library supplies
// the system's clock, network probe, page opener and its windows; tests
// supply their own.
#pragma once

#include <cstdint>
#include <string>

#include "updater/http_page_reader.h"

class UpdaterClock {
public:
    virtual ~UpdaterClock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t Now() = 0;
};

class ConnectionProbe {
public:
    virtual ~ConnectionProbe() = default;
    // "MODEM", "LAN", "PROXY", or "X" when the machine has no connection.
    virtual std::string GetConnectionType() = 0;
};

class PageOpener {
public:
    virtual ~PageOpener() = default;
    // Opens a web page in the desktop's browser; nothing waits for it.
    virtual void OpenPage(const std::string& address) = 0;
};

// The five texts the status window shows.
struct UpdaterFields {
    std::string productName;          // field 1000
    std::string installedVersion;     // field 1001
    std::string status;               // field 1002
    std::string makerVersion;         // field 1003
    std::string downloadSiteVersion;  // field 1004
};

enum class MessageIcon { Exclamation, Stop };

class UpdaterDialogs {
public:
    virtual ~UpdaterDialogs() = default;
    // A message box titled "Updater" with an OK button.
    virtual void MessageBox(const std::string& text, MessageIcon icon) = 0;
    // The offer dialog: 1 Update, 99 Never, 2 Not now or Cancel, 0 closed.
    virtual int RunNewVersionDlg(const std::string& text, const std::string& question) = 0;
    // Writes the texts to the status window's fields.
    virtual void ShowFields(const UpdaterFields& fields) = 0;
    // Lets the thread's waiting events through.
    virtual void PumpMessages() = 0;
};

struct UpdaterServices {
    UpdaterClock& clock;
    ConnectionProbe& probe;
    PageOpener& opener;
    UpdaterDialogs& dialogs;
    HttpLimits limits;
};
