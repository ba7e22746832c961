#include "updater/system_services.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <ctime>

#include "platform/shell_open.h"

std::int64_t SystemClock::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string SystemConnectionProbe::GetConnectionType()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return "X";
    bool connected = false;
    for (ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        int family = entry->ifa_addr->sa_family;
        connected = (family == AF_INET || family == AF_INET6) && (entry->ifa_flags & IFF_UP) &&
                    (entry->ifa_flags & IFF_RUNNING);
    }
    freeifaddrs(list);
    return connected ? "LAN" : "X";
}

void ShellPageOpener::OpenPage(const std::string& address)
{
    // As before, what the opener answers is not looked at; it runs on and
    // is reaped when it ends.
    ShellOpening opening(address);
}
