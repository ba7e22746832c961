#include "app/core/report/report_writer.h"

#include <limits>

#include "app/core/environment/write_failures.h"
#include "platform/user_interface.h"
#include "platform/whole_file.h"

bool WriteReport(UserInterface& ui, const CFileListModel& list, const std::string& path, bool quiet,
                 const ReportLayout& layout) {
    auto cantWrite = [&] {
        NoteWriteFailure();
        ui.MessageBox("Can't write to " + path, "File Report Error", MB_OK);
    };
    auto agreed = [&](const char* question, const char* caption) {
        return quiet || ui.MessageBox(question, caption, MB_YESNO) == IDYES;
    };

    platform::WholeFileWriter file;
    if (file.Open(path) != 0) {
        cantWrite();
        return false;
    }
    // The parts go to the file one after another: the rows of a long list
    // are not copied once more into one string.
    if (agreed("Do you want to include a description header ?", layout.headerCaption)) file.Write(layout.header());
    std::string rows, totals;
    layout.body(list, rows, totals);
    file.Write(rows);
    if (agreed("Do you want to include page total count ?", layout.totalsCaption)) file.Write(totals);
    // Success is reported only once the whole file is in place.
    if (file.Commit() != 0) {
        cantWrite();
        return false;
    }
    if (quiet) return true;
    ui.MessageBox("Done", "File Saved", MB_OK);
    if (ui.MessageBox(layout.openQuestion, "Open File", MB_YESNO) == IDYES) ui.OpenWithDesktop(path);
    return true;
}

long long SaturatingAdd(long long a, long long b) {
    long long sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}
