#include "app/core/environment/autoexec_environment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/core/environment/environment_list.h"
#include "app/core/environment/system_error_log.h"
#include "platform/whole_file.h"
#include "platform/win32_errno.h"

namespace {

struct SetLine {
    std::string::size_type start = std::string::npos;  // npos: no line
    std::string::size_type end = 0;                     // where its line end (CR LF, LF or nothing) begins
    std::string::size_type next = 0;                    // where the next line begins
    std::string::size_type valueStart = 0;              // in text, after "set <name>="
    std::string text;
};

int Failure(const char* context, int error)
{
    const win32::LONG code = win32::Win32ErrorFromErrno(error, win32::ERROR_WRITE_FAULT);
    LogSystemError(context, static_cast<win32::DWORD>(code));
    return code == win32::ERROR_ACCESS_DENIED ? 5 : 1;
}

// The first line whose text holds "set <name>=" (so that a longer name that
// begins with this one is not taken for it). Lines may end in CR LF or a
// lone LF, and the last one needs no line end.
SetLine FindSetLine(const std::string& contents, const std::string& name)
{
    const std::string wanted = "set " + name + "=";
    SetLine line;
    for (std::string::size_type start = 0; start < contents.size();) {
        std::string::size_type feed = contents.find('\n', start);
        std::string::size_type next = feed == std::string::npos ? contents.size() : feed + 1;
        std::string::size_type end = feed == std::string::npos ? contents.size() : feed;
        if (end > start && contents[end - 1] == '\r')
            --end;
        std::string text = contents.substr(start, end - start);
        std::string::size_type found = text.find(wanted);
        if (found != std::string::npos) {
            line.valueStart = found + wanted.size();
            line.start = start;
            line.end = end;
            line.next = next;
            line.text = std::move(text);
            return line;
        }
        start = next;
    }
    return line;
}

std::string NewSetLine(const std::string& name, const std::string& value, bool listMode)
{
    return listMode ? "set " + name + "=%" + name + "%;" + value : "set " + name + "=" + value;
}

}  // namespace

int SetAutoexecEnvironmentVariable(const std::string&, const std::string&, bool)
{
    LogDebugText("Failed to locate Autoexec.bat on c:\\ or d:\\ ");
    return 1;
}

int SetAutoexecFileVariable(const std::string& path, const std::string& name, const std::string& value, bool set)
{
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Failure("Open Autoexec.bat", errno);
    close(fd);
    std::string contents;
    if (int error = platform::ReadFileContents(path, contents))
        return Failure("Open Autoexec.bat", error);

    bool listMode = false;
    const std::string prepared = PrepareEnvironmentValue(value, listMode);

    if (contents.empty()) {
        if (!set)
            return 0;
        int error = platform::ReplaceFileContents(path, NewSetLine(name, prepared, listMode) + "\r\n");
        return error ? Failure("Writing to Autoexec.bat", error) : 0;
    }

    const SetLine line = FindSetLine(contents, name);
    std::string updated;
    if (line.start == std::string::npos) {
        if (!set)
            return 0;
        updated = contents + NewSetLine(name, prepared, listMode) + "\r\n";
    } else {
        if (line.text.find(';') != std::string::npos)
            listMode = true;
        // The value counts as present only as a whole element, or as the
        // whole value: 12 is not present in set X=312.
        std::string::size_type position = std::string::npos;
        if (listMode)
            position = FindListItem(line.text, prepared, line.valueStart);
        else if (line.text.compare(line.valueStart, std::string::npos, prepared) == 0)
            position = line.valueStart;
        const bool present = position != std::string::npos;
        const std::string before = contents.substr(0, line.start);
        if (set) {
            if (present)
                return 0;
            std::string newLine = line.text;
            if (listMode)
                newLine += (newLine.empty() || newLine.back() != ';' ? ";" : "") + prepared;
            else
                newLine = NewSetLine(name, prepared, false);
            updated = before + newLine + contents.substr(line.end);
        } else if (!listMode || prepared.empty()) {
            updated = before + contents.substr(line.next);
        } else {
            if (!present)
                return 0;
            updated = contents;
            updated.replace(line.start, line.end - line.start, RemoveListItem(line.text, prepared, position));
        }
    }
    // An empty result is written too: removing the file's only line must
    // not leave the variable set.
    int error = platform::ReplaceFileContents(path, updated);
    return error ? Failure("Updating Autoexec.bat", error) : 0;
}
