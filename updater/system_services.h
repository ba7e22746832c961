// The system's own clock, network probe and page opener.
#pragma once

#include "updater/updater_services.h"

class SystemClock : public UpdaterClock {
public:
    std::int64_t Now() override;
};

// "LAN" when a network interface other than the loopback is up and has an
// address, else "X".
class SystemConnectionProbe : public ConnectionProbe {
public:
    std::string GetConnectionType() override;
};

class ShellPageOpener : public PageOpener {
public:
    void OpenPage(const std::string& address) override;
};
