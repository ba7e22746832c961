/*
 * Tests how environment variables are stored in a registry and published as a file that a shell
 * can source. A value goes in through SetScriptEnvironmentVariable or PublishCountValues and is
 * looked at from both ends: ReadVariable takes it from the registry, SourcedValue from a real
 * shell. Every test that stores values makes its own TempRegistry first, since the registry and
 * the published file are found through it. Later tests cover when the files are written: at the
 * end of a batch, only on a change, at most ten times a second, and before a program starts.
 */
#include "app/core/environment/script_environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "app/core/environment/environment_list.h"
#include "app/core/environment/system_error_log.h"
#include "platform/environment_file.h"
#include "platform/registry.h"
#include "platform/spawn.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_registry.h"

using namespace win32;

namespace {

// Serves both ways: StoreVariable stores nothing for it, and ReadVariable returns it for a value
// or key that is not there.
const char* const kAbsent = "<absent>";

// A text given to StoreVariable has no ending zero, while one from ReadVariable still carries the
// stored zero. That is why expected texts have '\0' added.
struct Stored {
    DWORD type;
    std::string text;  // kAbsent: no such value
};

// Writes straight to the registry, so nothing is published by it. It returns void because the
// ASSERT macros can only be used in such functions.
void StoreVariable(bool system, const std::string& name, const Stored& stored)
{
    if (stored.text == kAbsent)
        return;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(system ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                             system ? kSystemEnvironmentKey : kUserEnvironmentKey, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // The size is one more than the text's length, so the ending zero is stored with it.
    ASSERT_EQ(RegSetValueEx(key, name.c_str(), stored.type, stored.text.c_str(),
                            static_cast<DWORD>(stored.text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A missing key, a missing value and a failed query give the same answer, so a test can compare it
// directly with an absent variable.
Stored ReadVariable(bool system, const std::string& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(system ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                     system ? kSystemEnvironmentKey : kUserEnvironmentKey, KEY_READ, &key) != ERROR_SUCCESS)
        return {REG_NONE, kAbsent};
    char data[256] = {};
    // Values of more than 255 bytes do not fit; the query then fails and the variable reads as
    // absent.
    DWORD size = sizeof data - 1;
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueEx(key, name.c_str(), &type, data, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return {REG_NONE, kAbsent};
    // Built with the stored size and not up to the first zero, so that a missing or doubled ending
    // zero shows in the comparison.
    return {type, std::string(data, size)};
}

// What a shell that sources the published file sees in the variable.
std::string SourcedValue(const std::string& name)
{
    std::string output;
    // With sh -c the word after the script becomes $0, so the path needs no quoting of its own.
    // The name is pasted into the script and must be a plain shell name. printf %s adds no line
    // feed, which keeps the output exact.
    EXPECT_EQ(RunProgram({"sh", "-c", ". \"$0\" && printf %s \"$" + name + "\"", EnvironmentFilePath()}, &output), 0);
    return output;
}

}  // namespace

// The stored type decides what a call does. A plain REG_SZ value is replaced or removed whole,
// while a REG_EXPAND_SZ value is a list that gains or loses one element.
TEST(ScriptEnvironment, SetAndRemoveFollowTheStoredValue)
{
    struct Case {
        Stored before;
        std::string value;
        bool set;
        bool prepend;
        Stored after;  // type REG_NONE with kAbsent: the variable is gone
    };
    // A tilde or a leading percent sign in the new value makes the variable expandable, even one
    // stored as plain: "7" with ~A~ becomes the list 7;%A%. An element already there is not added
    // twice, and elements match whole, so taking b from ab;b leaves ab;. When the last element
    // goes, the variable goes too.
    const Case cases[] = {
        {{REG_SZ, kAbsent}, "12", true, false, {REG_SZ, std::string("12") + '\0'}},
        {{REG_SZ, "7"}, "12", true, false, {REG_SZ, std::string("12") + '\0'}},
        {{REG_EXPAND_SZ, "a;b"}, "c", true, false, {REG_EXPAND_SZ, std::string("a;b;c") + '\0'}},
        {{REG_EXPAND_SZ, "a;b"}, "c", true, true, {REG_EXPAND_SZ, std::string("c;a;b") + '\0'}},
        {{REG_EXPAND_SZ, "a;b;"}, "c", true, false, {REG_EXPAND_SZ, std::string("a;b;c") + '\0'}},
        {{REG_EXPAND_SZ, "a;b"}, "b", true, false, {REG_EXPAND_SZ, std::string("a;b") + '\0'}},
        {{REG_EXPAND_SZ, ""}, "x", true, false, {REG_EXPAND_SZ, std::string("x") + '\0'}},
        {{REG_SZ, kAbsent}, "%x", true, false, {REG_EXPAND_SZ, std::string("x") + '\0'}},
        {{REG_SZ, kAbsent}, "~TEMP~\\out", true, false, {REG_EXPAND_SZ, std::string("%TEMP%\\out") + '\0'}},
        {{REG_SZ, "7"}, "~A~", true, false, {REG_EXPAND_SZ, std::string("7;%A%") + '\0'}},
        {{REG_SZ, "7"}, "", false, false, {REG_NONE, kAbsent}},
        {{REG_SZ, "a;b"}, "b", false, false, {REG_NONE, kAbsent}},
        {{REG_EXPAND_SZ, "a;b"}, "", false, false, {REG_NONE, kAbsent}},
        {{REG_SZ, kAbsent}, "b", false, false, {REG_NONE, kAbsent}},
        {{REG_EXPAND_SZ, "a;b;c"}, "b", false, false, {REG_EXPAND_SZ, std::string("a;c") + '\0'}},
        {{REG_EXPAND_SZ, "a;b"}, "b", false, false, {REG_EXPAND_SZ, std::string("a;") + '\0'}},
        {{REG_EXPAND_SZ, "a;b"}, "a", false, false, {REG_EXPAND_SZ, std::string("b") + '\0'}},
        {{REG_EXPAND_SZ, "a;b"}, "z", false, false, {REG_EXPAND_SZ, std::string("a;b") + '\0'}},
        {{REG_EXPAND_SZ, "b"}, "b", false, false, {REG_NONE, kAbsent}},
        {{REG_EXPAND_SZ, "ab;b"}, "b", false, false, {REG_EXPAND_SZ, std::string("ab;") + '\0'}},
    };
    for (bool system : {true, false}) {
        for (const Case& c : cases) {
            // A new registry for each row, so neither a stored value nor a published file of the
            // row before can satisfy the checks.
            TempRegistry registry;
            StoreVariable(system, "TLFTEST", c.before);
            SCOPED_TRACE("stored \"" + c.before.text + "\", value \"" + c.value + "\", set " +
                         std::to_string(c.set) + ", prepend " + std::to_string(c.prepend) + ", system " +
                         std::to_string(system));
            EXPECT_EQ(SetScriptEnvironmentVariable("TLFTEST", c.value, c.set, system, c.prepend), 0);
            Stored after = ReadVariable(system, "TLFTEST");
            EXPECT_EQ(after.text, c.after.text);
            EXPECT_EQ(after.type, c.after.type);
            // Published even when nothing had to change.
            EXPECT_EQ(access(EnvironmentFilePath().c_str(), F_OK), 0);
        }
    }
}

// A registry that cannot be written and one that cannot be read must both come through a failed
// call unchanged, with nothing published.
TEST(ScriptEnvironment, FailuresAreLoggedAndChangeNothing)
{
    // With foreignFile the registry's file holds text that is no registry; otherwise it holds one
    // value and is made read-only.
    struct Case {
        bool set;
        bool foreignFile;
        int result;
        std::string log;
        std::string why;  // of the file's name
    };
    const Case cases[] = {
        {true, false, 5, "Error - Set Value : Access is denied.\n", ": Permission denied"},
        {false, false, 5, "Error - Delete Value : Access is denied.\n", ": Permission denied"},
        {true, true, 1, "Error - Set Value : The configuration registry database is corrupt.\n", ""},
    };
    for (const Case& c : cases) {
        TempRegistry registry;
        // Two lines are expected: the failed operation with its system error, then the file it
        // concerns. For the foreign file the second line ends after the path.
        const std::string log = c.log + "Tallyleaf: can't write " + registry.path() + c.why + "\n";
        if (c.foreignFile) {
            registry.Write("not a registry\n");
        } else {
            StoreVariable(true, "TLFPAGECOUNT", {REG_SZ, "3"});
            // Only after the value is stored, since the store itself needs a writable file.
            registry.MakeReadOnly();
        }
        // Taken after the setup, so the comparison at the end covers what the failed calls did and
        // nothing else.
        const std::string before = registry.Text();
        ForgetToldEnvironmentErrors();  // a count begins
        // On standard error: standard output may carry a report (-T/dev/stdout).
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(SetScriptEnvironmentVariable("TLFPAGECOUNT", "12", c.set, true, false), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), log);  // the file named
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The values come again with every file: the same count tells it once.
        testing::internal::CaptureStderr();
        // The result is still returned on each call; only the message is held back after the
        // first.
        for (int file = 0; file < 3; ++file)
            EXPECT_EQ(SetScriptEnvironmentVariable("TLFPAGECOUNT", "12", c.set, true, false), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(registry.Text(), before);
        EXPECT_NE(access(EnvironmentFilePath().c_str(), F_OK), 0);  // nothing published
    }
}

// The published file is run as shell code, so each value must be quoted such that the shell gives
// back the same bytes and carries out nothing in them.
TEST(ScriptEnvironment, SourcedFileGivesBackEveryValueExactly)
{
    TempRegistry registry;
    // Includes what a shell would otherwise split, expand or run: repeated blanks, both kinds of
    // quotes, $HOME, backquotes, $(echo no), a line feed, and bytes outside ASCII.
    const std::string values[] = {
        "12",
        "",
        "two  blanks and a trailing one ",
        "it's \"quoted\" 'twice'",
        "$HOME `date` $(echo no) \\n \\ ; & | * ?",
        "line one\nline two",
        "\xc3\xa9t\xc3\xa9",
    };
    for (const std::string& value : values) {
        ASSERT_EQ(SetScriptEnvironmentVariable("TLFPAGECOUNT", value, true, true, false), 0);
        EXPECT_EQ(SourcedValue("TLFPAGECOUNT"), value);
    }
    // The user's value wins over the machine-wide one of that name, in any case.
    ASSERT_EQ(SetScriptEnvironmentVariable("TLFWORDCOUNT", "machine", true, true, false), 0);
    // The fourth argument chooses the place: true for the machine, false for the user.
    ASSERT_EQ(SetScriptEnvironmentVariable("tlfwordcount", "user", true, false, false), 0);
    EXPECT_EQ(SourcedValue("TLFWORDCOUNT"), "user");
    // Shell names do depend on case, so the pair is published once, in the machine-wide spelling
    // with the user's value, and the lower-case name stays unset.
    EXPECT_EQ(SourcedValue("tlfwordcount"), "");

    // Expandable values refer to other variables; unknown ones stay as written.
    ASSERT_EQ(SetScriptEnvironmentVariable("TLFDIR", "~HOME~/out '~TLF_NO_SUCH~' 50% ~", true, true, false), 0);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(SourcedValue("TLFDIR"), std::string(home ? home : "") + "/out '%TLF_NO_SUCH%' 50% %");

    // Names a shell cannot take are left out of the file, not written into it.
    StoreVariable(true, "BAD;NAME=$(touch x)", {REG_SZ, "1"});
    // StoreVariable publishes nothing, so an ordinary set follows to have the file written while
    // the bad name is in the registry. Reading the value back shows that the file can still be
    // sourced.
    ASSERT_EQ(SetScriptEnvironmentVariable("TLFPAGECOUNT", "1", true, true, false), 0);
    EXPECT_EQ(SourcedValue("TLFPAGECOUNT"), "1");
}

// Batches nest: values set inside are published when the outermost one is destroyed.
TEST(ScriptEnvironment, ABatchPublishesOnceAtItsEnd)
{
    TempRegistry registry;
    {
        ScriptEnvironmentBatch batch;
        {
            ScriptEnvironmentBatch inner;
            EXPECT_EQ(SetScriptEnvironmentVariable("TLFPAGECOUNT", "3", true, true, false), 0);
        }
        EXPECT_EQ(SetScriptEnvironmentVariable("TLFCOLORCOUNT", "1", true, true, false), 0);
        // The inner batch has ended and two values are set, yet no file may exist while the outer
        // batch lives.
        EXPECT_NE(access(EnvironmentFilePath().c_str(), F_OK), 0);
    }
    EXPECT_EQ(SourcedValue("TLFPAGECOUNT"), "3");
    EXPECT_EQ(SourcedValue("TLFCOLORCOUNT"), "1");
}

// Values published again after every counted file: files that show them
// already are left as they are, and a file changed beside the program, even
// in place and to the same length, is read or written anew.
TEST(ScriptEnvironment, RepeatedPublicationsRewriteOnlyWhatChanged)
{
    TempRegistry registry;
    // The batch ends with the lambda, so both values reach the files in one publication before it
    // returns.
    auto publish = [](const char* pages) {
        ScriptEnvironmentBatch batch;
        EXPECT_EQ(SetScriptEnvironmentVariable("TLFPAGECOUNT", pages, true, true, false), 0);
        EXPECT_EQ(SetScriptEnvironmentVariable("TLFCOLORCOUNT", "1", true, true, false), 0);
    };
    // A file replaced by renaming gets another inode number, and one rewritten in place another
    // time, so either kind of write changes this text.
    auto identity = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return std::to_string(info.st_ino) + "/" + std::to_string(info.st_mtim.tv_sec) + "." +
               std::to_string(info.st_mtim.tv_nsec);
    };
    // An edit in place of the same length, dated elsewhere so that no clock
    // granularity can hide it.
    auto editInPlace = [](const std::string& path, const std::string& from, const std::string& to) {
        std::string text = TempDir::ReadFile(path);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << path;
        TempDir::WriteFile(path, text.replace(at, from.size(), to));
        // This time is in January 1970, earlier than the one the file had. A check that looked
        // only for newer files would miss the edit.
        const timespec old[2] = {{1000000, 0}, {1000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    };

    publish("3");
    const std::string environment = EnvironmentFilePath();
    // Taken after the first publication, as the state that an equal second one must leave alone.
    const std::string published = identity(environment), stored = identity(registry.path());
    publish("3");
    EXPECT_EQ(identity(environment), published);
    EXPECT_EQ(identity(registry.path()), stored);

    // Only the page count is 3 here, so the pattern cannot hit the colour count. The registry
    // still holds the right value, and the shell file must be repaired although no variable
    // changes.
    editInPlace(environment, "='3'", "='7'");
    publish("3");
    EXPECT_EQ(SourcedValue("TLFPAGECOUNT"), "3");

    // Now the registry itself differs from what was last stored. If the program relied on its
    // remembered values, it would take 3 as already there and leave the 9.
    editInPlace(registry.path(), "\"TLFPAGECOUNT\"=\"3\"", "\"TLFPAGECOUNT\"=\"9\"");
    publish("3");
    EXPECT_EQ(ReadVariable(true, "TLFPAGECOUNT").text, std::string("3") + '\0');
    EXPECT_EQ(SourcedValue("TLFPAGECOUNT"), "3");
}

// A count of small files publishes hundreds of values a second: the files
// are rewritten at most every 100 ms, yet a program started at any moment,
// and the count's end, find the last file's values.
TEST(ScriptEnvironment, CountValuesAreWrittenAtMostEveryTenthOfASecondAndBeforeAProgramStarts)
{
    TempRegistry registry;
    WritePendingCountValues();  // nothing of an earlier test waits
    // Non-blocking, so that the reading loop below ends when no events are left instead of waiting
    // for more.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_MOVED_TO reports a name put in place by renaming, so writes to a temporary file do not
    // count as replacements.
    ASSERT_GE(inotify_add_watch(watch, registry.folder().c_str(), IN_MOVED_TO), 0);
    // How often each name was put in place, by the folder's events.
    auto replacements = [&] {
        std::map<std::string, int> count;
        // Aligned because the events are read in place through inotify_event pointers.
        alignas(inotify_event) char buffer[1 << 16];
        ssize_t got;
        while ((got = read(watch, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) ++count[event->name];
                // An event is a fixed head followed by len bytes of name, padding included, so the
                // next one starts after both.
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    };

    const auto start = std::chrono::steady_clock::now();
    constexpr int kFiles = 400;
    // The word count is the file's own number, so the value 400 can only come from the last
    // publication.
    for (int file = 1; file <= kFiles; ++file)
        PublishCountValues({{"TLFPAGECOUNT", std::to_string(file % 9 + 1)}, {"TLFWORDCOUNT", std::to_string(file)}});
    // Whole tenths, rounded down. After 250 ms this is 2, and writes at 0, 100 and 200 ms make the
    // 3 that the bound allows.
    const auto tenths = (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(100);
    // Both files, written at the first publication and once a tenth since.
    std::map<std::string, int> replaced = replacements();
    EXPECT_LE(replaced["registry.reg"], 1 + tenths);
    EXPECT_LE(replaced["environment.sh"], 1 + tenths);

    // A program started now reads the last file's values.
    const std::string seen = registry.folder() + "/seen";
    pid_t pid = 0;
    // Nothing is flushed by the test before this call, so values still waiting must be written by
    // SpawnProgram before the shell reads the file.
    ASSERT_EQ(SpawnProgram({"sh", "-c", ". \"$0\" && printf %s \"$TLFWORDCOUNT\" > \"$1\"", EnvironmentFilePath(), seen},
                           pid),
              0);
    int status = -1;
    // The shell writes its answer to a file, which is complete only once the program has ended.
    ASSERT_TRUE(WaitForProgram(pid, status));
    EXPECT_EQ(TempDir::ReadFile(seen), std::to_string(kFiles));
    EXPECT_EQ(ReadVariable(true, "TLFWORDCOUNT").text, std::to_string(kFiles) + '\0');

    // The count's end writes what still waits.
    PublishCountValues({{"TLFPAGECOUNT", "1"}, {"TLFWORDCOUNT", "final"}});
    // The values just published may fall within the same tenth as the write before and still be
    // waiting; the flush must not leave them for later.
    FlushScriptEnvironment();
    EXPECT_EQ(SourcedValue("TLFWORDCOUNT"), "final");
    EXPECT_EQ(ReadVariable(true, "TLFWORDCOUNT").text, std::string("final") + '\0');
    close(watch);
}

// FindListItem returns the offset of a whole element, searched from the given position and with
// regard to case. In ab;a the a inside ab does not count, so the answer is 3; in a;;b the empty
// element is at 2.
TEST(ScriptEnvironment, ListHelpers)
{
    EXPECT_EQ(FindListItem("", "a", 0), std::string::npos);
    EXPECT_EQ(FindListItem("ab;a", "a", 0), 3u);
    EXPECT_EQ(FindListItem("a;;b", "", 0), 2u);
    EXPECT_EQ(FindListItem("A;a", "a", 0), 2u);
    EXPECT_EQ(FindListItem("a;b;a", "a", 1), 4u);
    bool expandable = false;
    // The first percent sign only marks the value as expandable and is dropped, and the tilde
    // becomes a percent sign: %%x~ gives %x%. A percent sign further in, as in a%b, does neither.
    EXPECT_EQ(PrepareEnvironmentValue("%%x~", expandable), "%x%");
    EXPECT_TRUE(expandable);
    // Cleared because it still holds true from the call before, which would hide what the next one
    // does.
    expandable = false;
    EXPECT_EQ(PrepareEnvironmentValue("a%b", expandable), "a%b");
    EXPECT_FALSE(expandable);
}

TEST(ScriptEnvironment, LogLines)
{
    testing::internal::CaptureStderr();
    LogSystemError("Set Value", ERROR_ACCESS_DENIED);
    LogSystemError("Open", 99999);
    // The line is cut at 259 characters: 8 for "Error - " and 251 of the 300 letters. The error
    // text and the line feed are lost, so the next message follows directly.
    LogSystemError(std::string(300, 'c').c_str(), ERROR_ACCESS_DENIED);
    LogDebugText(nullptr);
    LogDebugText("Failed to locate Autoexec.bat on c:\\ or d:\\ ");
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string first = "Error - Set Value : Access is denied.\nError - Open : Unknown error 99999\n";
    // Must stop the test on a difference, as the substr below throws if the log is shorter than
    // this part.
    ASSERT_EQ(log.substr(0, first.size()), first);
    EXPECT_EQ(log.substr(first.size()), "Error - " + std::string(251, 'c') +
                                            "Failed to locate Autoexec.bat on c:\\ or d:\\ ");
}
