// Short texts about the machine for the e-mail report: processor, memory
// and operating system, read from the kernel's and the distribution's files.
#pragma once

#include <cstdint>
#include <string>

class CSystemInfo {
public:
    std::string m_strProcessors;
    std::string m_strProcessorLevel;
    std::string m_strCpuManufacturer;
    std::string m_strCpuSpeed;
    std::string m_strMemoryLoad;
    std::string m_strTotalPhysical;
    std::string m_strAvailablePhysical;
    std::string m_strTotalVirtual;
    std::string m_strOperatingSystem;
    std::string m_strOsVersion;
    std::string m_strServicePack;
    std::string m_strBuild;

    bool Collect();
    // The colour library may always be loaded here.
    static bool IsXpOrLater() { return true; }

    // Where the texts come from; tests point them at files of their own.
    std::string m_cpuInfoPath = "/proc/cpuinfo";
    std::string m_memInfoPath = "/proc/meminfo";
    std::string m_osReleasePath = "/etc/os-release";

    // "523760 KB": bytes / 1024 without the remainder.
    static std::string KilobyteText(std::uint64_t bytes);
    // The name of a processor family of the x86 line, "" for others.
    static std::string ProcessorLevelName(const std::string& machine, int family);

private:
    void CollectProcessor();
    void CollectMemory();
    void CollectOperatingSystem();
};
