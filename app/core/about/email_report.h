// The e-mail report: the machine's details in a mailto: address for the
// support address.
#pragma once

#include <string>

class CSystemInfo;

// Each value is percent-encoded so that blanks, "#", "&" and line ends
// reach the mail program as they are.
std::string BuildEmailReportAddress(const CSystemInfo& info, const std::string& supportAddress);
std::string PercentEncode(const std::string& value);
