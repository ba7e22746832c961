// Reports: the CSV and the text report of the list, both written through the
// steps below; report_commands.cpp also opens the count's side reports.

// The steps that the CSV and the text report share: create the file, ask
// for the header and the totals, write, say so and offer to open it.
#pragma once

#include <string>

class CFileListModel;
class UserInterface;

struct ReportLayout {
    const char* headerCaption;  // caption of the header question
    const char* totalsCaption;  // caption of the totals question
    const char* openQuestion;   // the last question, whether to open the file
    std::string (*header)();
    // The lines of the rows in use, and the totals line over them.
    void (*body)(const CFileListModel& list, std::string& rows, std::string& totals);
};

// quiet: a run of the command line; nothing is asked and only a failure to
// write is shown. False when the file could not be written.
bool WriteReport(UserInterface& ui, const CFileListModel& list, const std::string& path, bool quiet,
                 const ReportLayout& layout);

// Adds b to a sum without wrapping: a sum that would overflow stays at the
// largest (or smallest) value.
long long SaturatingAdd(long long a, long long b);
