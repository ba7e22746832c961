// Stand-ins for the surroundings of an update check (clock, network probe,
// page opener, windows) and registry helpers for the schedule's key.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "updater/updater_services.h"

// Replaces what an update check depends on with objects that answer from preset fields and record
// how they were used. A test sets the answers before the check runs and reads the recordings
// afterwards. The two registry helpers work on the registry itself, so a test can prepare the
// schedule and see what the check wrote.
struct FakeClock : UpdaterClock {
    std::int64_t now = 1700000000;
    std::int64_t step = 0;  // added after every reading
    std::vector<std::int64_t> given;
    std::int64_t Now() override
    {
        // The reading is recorded before the step is added, so the caller gets the time from
        // before it: with now = 100 and step = 5 the readings are 100, 105, 110.
        given.push_back(now);
        now += step;
        return given.back();
    }
};

struct FakeProbe : ConnectionProbe {
    std::string type = "LAN";
    int calls = 0;
    std::string GetConnectionType() override
    {
        ++calls;
        return type;
    }
};

struct RecordingOpener : PageOpener {
    std::vector<std::string> opened;
    void OpenPage(const std::string& address) override { opened.push_back(address); }
};

struct ScriptedUpdaterDialogs : UpdaterDialogs {
    struct Offer {
        std::string text, question;
    };
    std::vector<std::pair<std::string, MessageIcon>> messages;
    std::vector<Offer> offers;
    std::deque<int> answers;  // offer answers; 2 (Not now) when empty
    std::vector<std::string> statuses;
    UpdaterFields shown;
    int pumps = 0;

    void MessageBox(const std::string& text, MessageIcon icon) override { messages.emplace_back(text, icon); }
    int RunNewVersionDlg(const std::string& text, const std::string& question) override
    {
        offers.push_back({text, question});
        // The answer is copied before it is removed, and front() must not be called on an empty
        // queue.
        int answer = answers.empty() ? 2 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    void ShowFields(const UpdaterFields& fields) override
    {
        // Fields are shown again when something other than the status changes, so a repeat of the
        // last status is not listed twice: A, A, B, A is kept as A, B, A.
        if (statuses.empty() || statuses.back() != fields.status)
            statuses.push_back(fields.status);
        shown = fields;
    }
    void PumpMessages() override { ++pumps; }
    bool SawStatus(const std::string& status) const
    {
        for (const std::string& s : statuses)
            if (s == status)
                return true;
        return false;
    }
};

const char kScheduleKey[] = "SOFTWARE\\Quenmark Software\\Tallyleaf";

inline void StoreValue(const std::string& key, const std::string& name, const std::string& data)
{
    using namespace win32;
    HKEY handle = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), KEY_ALL_ACCESS, &handle);
    // The size counts the closing zero, which StoredValue needs to turn the data back into a
    // string.
    RegSetValueEx(handle, name.c_str(), REG_SZ, data.c_str(), static_cast<DWORD>(data.size() + 1));
    RegCloseKey(handle);
}

// The value's text, or "<missing>".
inline std::string StoredValue(const std::string& key, const std::string& name)
{
    using namespace win32;
    HKEY handle = nullptr;
    // Opening instead of creating keeps a look at the registry from adding the key, which would
    // spoil tests that expect it to be missing.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), KEY_READ, &handle) != ERROR_SUCCESS)
        return "<missing>";
    char data[512] = "";
    DWORD size = sizeof data;
    LSTATUS status = RegQueryValueEx(handle, name.c_str(), nullptr, data, &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::string(data) : "<missing>";
}
