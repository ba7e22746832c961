/*
 * Turns the texts of a filled CSystemInfo into one mailto: address, with the subject and the whole
 * body in its query part. The values and the product version pass through PercentEncode, while
 * line ends are written ready-made as "%0d". CSystemInfo::Collect has to run first, or the labels
 * stand without values.
 */
#include "app/core/about/email_report.h"

#include <utility>
#include <vector>

#include "resources/maker_settings.h"
#include "app/core/about/system_info.h"

std::string PercentEncode(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned so that bytes above 127 keep c >> 4 within 0 to 15, an index into hex. A
    // blank (0x20) becomes "%20", and a UTF-8 letter becomes one "%XX" for each of its bytes.
    for (unsigned char c : value) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/' || c == '(' || c == ')';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string BuildEmailReportAddress(const CSystemInfo& info, const std::string& supportAddress) {
    // Holds pointers into info, not copies; the order here is the order of the lines in the mail.
    const std::vector<std::pair<const char*, const std::string*>> groups[] = {
        {{"Processors", &info.m_strProcessors},
         {"Processor Level", &info.m_strProcessorLevel},
         {"CPU Manufacturer", &info.m_strCpuManufacturer},
         {"CPU Speed", &info.m_strCpuSpeed}},
        {{"Application Memory Used", &info.m_strMemoryLoad},
         {"Total Physical Memory", &info.m_strTotalPhysical},
         {"Physical Memory Available", &info.m_strAvailablePhysical},
         {"Total Virtual Memory", &info.m_strTotalVirtual}},
        {{"Operating System", &info.m_strOperatingSystem},
         {"OS Version", &info.m_strOsVersion},
         {"Service Pack", &info.m_strServicePack},
         {"Build", &info.m_strBuild}},
    };
    // These "%0d" are already encoded and must stay out of PercentEncode, which would turn them
    // into "%250d".
    std::string body = "%0d" + std::string(kProductName) + "%0d%0d";
    body += std::string("Product Version : ") + PercentEncode(kProductVersion);
    for (const auto& group : groups) {
        // The first "%0d" ends the line before, the second leaves a blank line between groups.
        body += "%0d%0d";
        bool first = true;
        for (const auto& line : group) {
            if (!first) body += "%0d";
            first = false;
            body += std::string(line.first) + " : " + PercentEncode(*line.second);
        }
    }
    body += "%0d";
    return "mailto:" + supportAddress + "?subject=" + kProductName +
           "&body=%0d%0d%0d%0d-----------------------------------%0d" + body;
}
