/*
 * Gathers facts about the machine as display texts. Collect runs three independent steps, which
 * read "key: value" or KEY=value files into maps and add what uname, sysconf and getrlimit tell. A
 * file that cannot be opened gives an empty map, so a missing source leaves a text empty, zero or
 * at its fallback and does not stop the other steps.
 */
#include "app/core/about/system_info.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// "key : value" lines (cpuinfo, meminfo); the first of each key wins.
std::map<std::string, std::string> ReadColonFile(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Emplace leaves an existing key alone, so with several processors listed the first one's
        // values stay. The cut is at the first colon; later ones belong to the value.
        values.emplace(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return values;
}

// KEY=value lines with optional quotes (os-release).
std::map<std::string, std::string> ReadOsRelease(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        // The test for '=' comes first, so line[0] is read only when the line has a character.
        if (eq == std::string::npos || line[0] == '#') continue;
        std::string value = Trim(line.substr(eq + 1));
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // Here a repeated key takes its last value, unlike in ReadColonFile.
        values[Trim(line.substr(0, eq))] = value;
    }
    return values;
}

// meminfo values are "1234 kB".
std::uint64_t KilobytesToBytes(const std::string& text) {
    // The number ends at the blank before "kB"; an empty text, as from a missing key, gives 0.
    return static_cast<std::uint64_t>(std::strtoull(text.c_str(), nullptr, 10)) * 1024u;
}

}  // namespace

std::string CSystemInfo::KilobyteText(std::uint64_t bytes) {
    char text[64];
    // The shift drops the remainder and Trim removes the padding of the width 7: 1536 bytes become
    // "1 KB".
    std::snprintf(text, sizeof text, "%7.0f", static_cast<double>(bytes >> 10));
    return Trim(text) + " KB";
}

std::string CSystemInfo::ProcessorLevelName(const std::string& machine, int family) {
    // Besides x86_64 this takes four-character names such as i386 and i686.
    bool x86 = machine == "x86_64" || (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86");
    if (!x86) return "";
    switch (family) {
    case 3: return "Intel 80386";
    case 4: return "Intel 80486";
    case 5: return "Pentium";
    case 6: return "Pentium (Pro/II/III/IIII)";
    default: return "";
    }
}

// The result is true whatever was found; the texts themselves show what is missing.
bool CSystemInfo::Collect() {
    CollectProcessor();
    CollectMemory();
    CollectOperatingSystem();
    return true;
}

void CSystemInfo::CollectProcessor() {
    auto cpu = ReadColonFile(m_cpuInfoPath);
    auto mhz = cpu.find("cpu MHz");
    // The fraction is cut, not rounded: "2893.9" becomes "2893 MHz".
    if (mhz != cpu.end() && !mhz->second.empty())
        m_strCpuSpeed = std::to_string(static_cast<unsigned>(std::strtod(mhz->second.c_str(), nullptr))) + " MHz";
    auto vendor = cpu.find("vendor_id");
    if (vendor != cpu.end()) m_strCpuManufacturer = vendor->second.substr(0, 63);

    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when it cannot tell; one processor is then reported.
    m_strProcessors = std::to_string(processors > 0 ? processors : 1);
    struct utsname names {};
    int family = 0;
    auto fam = cpu.find("cpu family");
    if (fam != cpu.end()) family = std::atoi(fam->second.c_str());
    if (uname(&names) == 0) m_strProcessorLevel = ProcessorLevelName(names.machine, family);
}

void CSystemInfo::CollectMemory() {
    auto mem = ReadColonFile(m_memInfoPath);
    std::uint64_t total = KilobytesToBytes(mem["MemTotal"]);
    // Kernels that do not report MemAvailable fall back to MemFree. The key is counted first
    // because mem[...] would insert an empty value.
    std::uint64_t available = KilobytesToBytes(mem.count("MemAvailable") ? mem["MemAvailable"] : mem["MemFree"]);
    // With a total of 1000 and 250 available the load is 750 * 100 / 1000 = 75. The min keeps the
    // unsigned subtraction from wrapping, and a total of 0 skips the division.
    unsigned load = total ? static_cast<unsigned>((total - std::min(available, total)) * 100 / total) : 0;
    m_strMemoryLoad = std::to_string(load) + "%";
    m_strTotalPhysical = KilobyteText(total);
    m_strAvailablePhysical = KilobyteText(available);
    // The address space a process may use: its limit, or the whole user half.
    struct rlimit limit {};
    // On 64 bits this is 2^47 bytes, shown as "137438953472 KB"; a finite limit of the process
    // replaces it.
    std::uint64_t virtualBytes = (sizeof(void*) == 8) ? (std::uint64_t{1} << 47) : (std::uint64_t{1} << 31);
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) virtualBytes = limit.rlim_cur;
    m_strTotalVirtual = KilobyteText(virtualBytes);
}

void CSystemInfo::CollectOperatingSystem() {
    struct utsname names {};
    bool haveUname = uname(&names) == 0;
    auto release = ReadOsRelease(m_osReleasePath);
    // Gives up only when both sources fail; either one alone still fills part of the texts.
    if (!haveUname && release.empty()) {
        m_strOperatingSystem = "Not able to get OS information";
        return;
    }
    m_strOperatingSystem = release.count("NAME") ? release["NAME"] : (haveUname ? names.sysname : "");
    m_strOsVersion = release.count("VERSION_ID") ? release["VERSION_ID"] : "";
    if (haveUname) {
        m_strServicePack = names.release;  // the kernel the distribution runs
        m_strBuild = names.version;
    }
}
