/*
 * Tests registry calls that keep their keys and values in one text file, judging them by return
 * codes, by what is read back and by the exact text of the file. The tests that touch the file
 * first make a TempRegistry, which gives them a file of their own, and work through handles that
 * they close themselves. The helpers create keys, store texts and list names. Later tests turn to
 * damaged files, to several processes writing at once, to transactions that hold changes back
 * until they end, and to the ".flushed" copy from which a damaged file is restored.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include <optional>
#include <string>
#include <vector>

#include "platform/registry_path.h"
#include "platform/registry_recovery.h"
#include "platform/registry_transaction.h"
#include "platform/registry_tree.h"
#include "tests/support/temp_registry.h"

using namespace win32;

namespace {

// Makes the missing levels of the path in one call and gives a handle that the caller closes. A
// failure is recorded but does not stop the test, which goes on with whatever handle the call
// left.
HKEY Create(HKEY root, const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS) << path;
    return key;
}

LSTATUS SetText(HKEY key, const char* name, const std::string& text, DWORD type = REG_SZ)
{
    // The size counts the terminating zero, so "12" is stored as three bytes. That is why the
    // tests compare with a text that has '\0' added.
    return RegSetValueEx(key, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// The stored bytes of a value, or "<error N>".
std::string Query(HKEY key, const char* name, DWORD* type = nullptr)
{
    DWORD size = 0;
    // The first call has no buffer and only asks for the size; the second fetches the data into a
    // string of that size.
    LSTATUS status = RegQueryValueEx(key, name, type, nullptr, &size);
    if (status != ERROR_SUCCESS)
        return "<error " + std::to_string(status) + ">";
    std::string data(size, '\0');
    status = RegQueryValueEx(key, name, type, data.data(), &size);
    if (status != ERROR_SUCCESS)
        return "<error " + std::to_string(status) + ">";
    // The second call sets size again, and only the bytes it reports are kept.
    data.resize(size);
    return data;
}

// A section line for a key the given number of levels below root.
std::string DeepKey(const std::string& root, int levels)
{
    // The root does not count as a level: two levels below HKEY_CURRENT_USER give
    // [HKEY_CURRENT_USER\K\K]. The section takes three lines, the blank one included, which
    // matters where a test expects a line number.
    std::string line = "[" + root;
    for (int level = 0; level < levels; ++level) line += "\\K";
    return line + "]\n\"Deep\"=\"yes\"\n\n";
}

// The names that an enumeration call gives, index by index.
template <typename EnumerateOne>
std::vector<std::string> Names(EnumerateOne enumerate)
{
    std::vector<std::string> names;
    char name[300];
    // Any error ends the list, not just ERROR_NO_MORE_ITEMS, so a failing call shows up as missing
    // names.
    for (DWORD i = 0;; ++i) {
        // Goes in as the buffer's size and comes out as the name's length, so it must be set
        // afresh for each index.
        DWORD room = sizeof name;
        if (enumerate(i, name, &room) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, room);
    }
    return names;
}

std::vector<std::string> ValueNames(HKEY key)
{
    // Type and data are not asked for. The default value is listed with an empty name.
    return Names([&](DWORD i, char* name, DWORD* room) {
        return RegEnumValue(key, i, name, room, nullptr, nullptr, nullptr);
    });
}

std::vector<std::string> SubkeyNames(HKEY key)
{
    return Names([&](DWORD i, char* name, DWORD* room) { return RegEnumKeyEx(key, i, name, room); });
}

}  // namespace

TEST(Registry, ValuesOfEveryTypeSurviveTheFileExactly)
{
    TempRegistry registry;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quenmark Software\\Tallyleaf");
    // The length is given because the bytes start with a zero. The set also has a line feed, a
    // quote and a backslash, which would upset a text line if they were not written as hex.
    const std::string binary("\x00\x01\xff\n\"\\", 6);
    const std::string long_binary(60, '\x7f');
    // Little-endian bytes of 0x8000000c; the file shows the number, high digit first, as
    // dword:8000000c.
    const unsigned char dword[] = {0x0c, 0x00, 0x00, 0x80};
    ASSERT_EQ(SetText(key, "Quoted", "say \"hi\" C:\\dir\\ $HOME 'x' \xc3\xa9"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, nullptr, "the default"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Path", "%SystemRoot%\\bin;a", REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Lines", "one\ntwo"), ERROR_SUCCESS);
    // Two bytes without a terminating zero. They must come back as exactly two, still typed
    // REG_SZ, so the file has to tell such a text from a terminated one.
    ASSERT_EQ(RegSetValueEx(key, "NoZero", REG_SZ, "ab", 2), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Count", REG_DWORD, dword, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Bytes", REG_BINARY, binary.data(), 6), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Long", REG_BINARY, long_binary.data(), 60), ERROR_SUCCESS);
    // Null data is accepted with size 0, and the value exists with no bytes.
    ASSERT_EQ(RegSetValueEx(key, "Empty", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

    const std::string text = registry.Text();
    // Searching backwards from position 0 can match only there, so this checks how the file
    // starts.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark Software\\Tallyleaf]\n"), std::string::npos);
    // Quotes and backslashes get a backslash before them; the dollar sign, single quotes and UTF-8
    // bytes stand as they are.
    EXPECT_NE(text.find("\"Quoted\"=\"say \\\"hi\\\" C:\\\\dir\\\\ $HOME 'x' \xc3\xa9\"\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"the default\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Count\"=dword:8000000c\n"), std::string::npos);
    EXPECT_NE(text.find("\"Bytes\"=hex:00,01,ff,0a,22,5c\n"), std::string::npos);
    // An expandable text is written as bytes under hex(2); 25 is the percent sign that starts
    // %SystemRoot%.
    EXPECT_NE(text.find("\"Path\"=hex(2):25,"), std::string::npos);

    // Opened again in other letter case, so the values below come through a new handle and not the
    // one that wrote them.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\QUENMARK SOFTWARE\\tallyleaf", KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(Query(key, "Quoted", &type), std::string("say \"hi\" C:\\dir\\ $HOME 'x' \xc3\xa9") + '\0');
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(Query(key, ""), std::string("the default") + '\0');
    EXPECT_EQ(Query(key, "path", &type), std::string("%SystemRoot%\\bin;a") + '\0');
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(Query(key, "Lines"), std::string("one\ntwo") + '\0');
    EXPECT_EQ(Query(key, "NoZero", &type), "ab");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(Query(key, "Count", &type), std::string(reinterpret_cast<const char*>(dword), 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(Query(key, "Bytes"), binary);
    EXPECT_EQ(Query(key, "Long"), long_binary);
    EXPECT_EQ(Query(key, "Empty"), "");
    RegCloseKey(key);
}

TEST(Registry, ReadsHandWrittenExports)
{
    TempRegistry registry;
    // A byte order mark, CRLF line ends, a comment, a hex value wrapped with a backslash and a
    // section under HKEY_USERS: none of them may make the file count as damaged.
    registry.Write("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                   "; a comment\r\n"
                   "[HKEY_CLASSES_ROOT\\CLSID\\{1234}\\InprocServer32]\r\n"
                   "@=\"/usr/lib/libmetadex.so\"\r\n"
                   "\"ThreadingModel\"=\"Apartment\"\r\n"
                   "\"Wrapped\"=hex:01,02,\\\r\n"
                   "  03,04\r\n"
                   "[HKEY_CURRENT_USER\\Environment]\r\n"
                   "\"TLFPAGECOUNT\"=\"12\"\r\n"
                   "[HKEY_USERS\\S-1-5-18\\Lost]\r\n"
                   "\"Ignored\"=\"x\"\r\n");
    HKEY key = nullptr;
    // The section was written under HKEY_CLASSES_ROOT but is found under SOFTWARE\Classes of the
    // machine root, where that root leads.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{1234}\\InprocServer32", KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(Query(key, nullptr), std::string("/usr/lib/libmetadex.so") + '\0');
    EXPECT_EQ(Query(key, "ThreadingModel"), std::string("Apartment") + '\0');
    // The backslash joins both lines into one value of four bytes; the indent of the second is
    // skipped.
    EXPECT_EQ(Query(key, "Wrapped"), "\x01\x02\x03\x04");
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"", "ThreadingModel", "Wrapped"}));
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Environment", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "TLFPAGECOUNT"), std::string("12") + '\0');
    RegCloseKey(key);
}

TEST(Registry, NamesMatchWithoutCaseKeepSpellingAndOrder)
{
    TempRegistry registry;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Mixed");
    ASSERT_EQ(SetText(key, "Zeta", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "alpha", "2"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "ZETA", "3"), ERROR_SUCCESS);  // replaces, keeps place and spelling
    // Sub-keys are made as "Second" and then "first", so the list below shows that they keep the
    // order of creation and are not sorted.
    HKEY sub = Create(key, "Second");
    RegCloseKey(Create(key, "first"));
    RegCloseKey(Create(HKEY_CURRENT_USER, "SOFTWARE\\MIXED\\SECOND"));  // the same key

    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Zeta", "alpha"}));
    EXPECT_EQ(Query(key, "zeta"), std::string("3") + '\0');
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"Second", "first"}));

    // A name that does not fit is reported with the room it needs.
    char small[4];
    DWORD room = sizeof small;
    EXPECT_EQ(RegEnumKeyEx(key, 0, small, &room), ERROR_MORE_DATA);
    // The length of "Second" without a terminator.
    EXPECT_EQ(room, 6u);
    room = sizeof small;
    // An index past the end is told as such even though the buffer is small: there are two values
    // and two sub-keys, so 5 and 2 both lie beyond.
    EXPECT_EQ(RegEnumValue(key, 5, small, &room, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyEx(key, 2, small, &room), ERROR_NO_MORE_ITEMS);

    // A value's data that does not fit: the name is given, the size needed too.
    char name[16];
    // One byte is too few for "3" with its terminating zero, which takes two.
    char data[1];
    DWORD size = sizeof data;
    room = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 0, name, &room, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_STREQ(name, "Zeta");
    EXPECT_EQ(size, 2u);
    RegCloseKey(sub);
    RegCloseKey(key);
}

TEST(Registry, ErrorCodes)
{
    TempRegistry registry;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree\\Leaf");
    // Error 2 is ERROR_FILE_NOT_FOUND: the key is there, the value is not.
    EXPECT_EQ(Query(key, "nothing"), "<error 2>");
    EXPECT_EQ(RegDeleteValue(key, "nothing"), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(SetText(key, "v", "12345"), ERROR_SUCCESS);
    char buffer[3];
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, buffer, &size), ERROR_MORE_DATA);
    // Five digits and the terminating zero. The size needed is given although the data was not.
    EXPECT_EQ(size, 6u);

    // A key with sub-keys is not deleted; its leaf first, then it.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree"), ERROR_FILE_NOT_FOUND);
    // The handle outlived its key.
    EXPECT_EQ(SetText(key, "v", "1"), ERROR_KEY_DELETED);
    // 1018 is the number of ERROR_KEY_DELETED. Reading, writing and creating below the key all
    // report it, so a stale handle cannot bring the key back.
    EXPECT_EQ(Query(key, "v"), "<error 1018>");
    HKEY below = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key, "Below", KEY_ALL_ACCESS, &below), ERROR_KEY_DELETED);
    // The handle of a deleted key still has to be closed, and closing it succeeds.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // A key's path stands on a single line of the file, so a name with a line break is refused.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "bad\nname", KEY_ALL_ACCESS, &key), ERROR_INVALID_PARAMETER);

    HKEY remote = nullptr;
    // Another machine cannot be reached. A null name means this one and gives back the predefined
    // root itself, not a new handle.
    EXPECT_EQ(RegConnectRegistry("otherhost", HKEY_LOCAL_MACHINE, &remote), ERROR_BAD_NETPATH);
    EXPECT_EQ(RegConnectRegistry(nullptr, HKEY_LOCAL_MACHINE, &remote), ERROR_SUCCESS);
    EXPECT_EQ(remote, HKEY_LOCAL_MACHINE);
}

TEST(Registry, ClassesRootIsMachineSoftwareClasses)
{
    TempRegistry registry;
    HKEY key = Create(HKEY_CLASSES_ROOT, "CLSID\\{ABC}");
    DWORD disposition = 0;
    HKEY again = nullptr;
    // Another root and other letter case, yet the same key: the disposition says it was opened,
    // not created.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\clsid\\{abc}", KEY_ALL_ACCESS, &again,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(SetText(again, nullptr, "Metadex"), ERROR_SUCCESS);
    // Written through one handle and read through the other.
    EXPECT_EQ(Query(key, nullptr), std::string("Metadex") + '\0');
    // The file names the key by its place under the machine root, and with the spelling it was
    // first created with.
    EXPECT_NE(registry.Text().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{ABC}]\n@=\"Metadex\""),
              std::string::npos);
    RegCloseKey(again);
    RegCloseKey(key);
}

TEST(Registry, DamagedFilesAreNeverRewrittenAndSayWhere)
{
    const std::string head = "Windows Registry Editor Version 5.00\n\n";
    const std::string good = head + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept]\n\"Name\"=\"value\"\n"
                                    "\"Bytes\"=hex:01,02,\\\n  03\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"header byte flipped", "Windows Registry Editor Version 5.01\n\n[HKEY_CURRENT_USER\\A]\n", 1},
        {"empty file", "", 1},
        {"cut inside a text", good.substr(0, good.find("value") + 3), 4},
        {"cut inside wrapped hex", good.substr(0, good.size() - 4), 5},
        {"key line not closed", head + "[HKEY_LOCAL_MACHINE\\SOFTWARE\n", 3},
        {"root no registry has", head + "[HKEY_LOCAL_MACHINF\\SOFTWARE]\n", 3},
        {"value outside any key", head + "\"Loose\"=\"x\"\n", 3},
        {"bad dword", head + "[HKEY_CURRENT_USER\\A]\n\"N\"=dword:xyz\n", 4},
        {"stray text", head + "[HKEY_CURRENT_USER\\A]\nthis line means nothing\n", 4},
        // Deeper than any registry holds: refused, never built (the deepest
        // used to overflow the stack, and 20,000 levels to be rewritten as
        // hundreds of megabytes).
        {"key 513 levels deep", head + "[HKEY_CURRENT_USER\\A]\n\n" + DeepKey("HKEY_CURRENT_USER", 513), 5},
        {"classes key 511 levels below HKEY_CLASSES_ROOT", head + DeepKey("HKEY_CLASSES_ROOT", 511), 3},
        {"key 20,000 levels deep", head + DeepKey("HKEY_LOCAL_MACHINE", 20000), 3},
        {"key 400,000 levels deep", head + DeepKey("HKEY_LOCAL_MACHINE", 400000), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry registry;
        registry.Write(c.text);
        HKEY key = nullptr;
        // The damage is reported before the missing key is, so a caller cannot take a damaged file
        // for one that merely lacks the key.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", KEY_READ, &key), ERROR_BADDB);
        // Creating is refused as well, since writing would replace the damaged text, which a
        // person may still want to mend.
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Environment", KEY_ALL_ACCESS, &key), ERROR_BADDB);
        EXPECT_EQ(registry.Text(), c.text);
        const std::string problem = RegistryFileProblem();
        EXPECT_NE(problem.find(registry.path()), std::string::npos) << problem;
        // The problem text has to name both the file and the line.
        EXPECT_NE(problem.find("(line " + std::to_string(c.line) + ":"), std::string::npos) << problem;
    }
    TempRegistry sound;
    EXPECT_EQ(RegistryFileProblem(), "");  // missing
    sound.Write(good);
    EXPECT_EQ(RegistryFileProblem(), "");
    // The deepest keys allowed: 512 levels, and 510 below HKEY_CLASSES_ROOT, which itself stands
    // for the two levels SOFTWARE\Classes.
    sound.Write(head + DeepKey("HKEY_CURRENT_USER", 512) + DeepKey("HKEY_CLASSES_ROOT", 510));
    EXPECT_EQ(RegistryFileProblem(), "");

    TempRegistry folder;
    // Something other than a file at the path is reported in words of its own, without a line
    // number.
    std::filesystem::create_directory(folder.path());
    EXPECT_EQ(RegistryFileProblem(), "The registry file " + folder.path() + " is a folder, not a file. It is left as it is; move it away.");
}

TEST(Registry, AFileCutAtAnyLineEndIsDamagedWhileOlderFilesStayReadable)
{
    TempRegistry registry;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept");
    ASSERT_EQ(SetText(key, "Setting", "30 days"), ERROR_SUCCESS);
    RegCloseKey(key);
    key = Create(HKEY_CURRENT_USER, "Environment");
    ASSERT_EQ(SetText(key, "TLFPAGECOUNT", "12"), ERROR_SUCCESS);
    RegCloseKey(key);
    // A complete file as the calls write it, with the line near the top that promises an end mark
    // and the mark itself at the bottom.
    const std::string whole = registry.Text();
    // Every cut at a line end, the last one just before the mark itself.
    for (std::size_t end = whole.find('\n'); end + 1 < whole.size(); end = whole.find('\n', end + 1)) {
        SCOPED_TRACE("cut after byte " + std::to_string(end + 1));
        // The cut keeps its line feed, so the text does not stop in the middle of a line, and a
        // check of line syntax alone could miss the loss.
        registry.Write(whole.substr(0, end + 1));
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Environment", KEY_READ, &opened), ERROR_BADDB);
        EXPECT_NE(RegistryFileProblem().find("the file was cut short"), std::string::npos) << RegistryFileProblem();
    }
    // Sections added by hand after the mark are read, and the file read
    // back holds one promise and one mark.
    registry.Write(whole + "\n[HKEY_CURRENT_USER\\Added]\n\"By\"=\"hand\"\n");
    // The key is already there from the section added by hand, so this opens it.
    key = Create(HKEY_CURRENT_USER, "Added");
    EXPECT_EQ(Query(key, "By"), std::string("hand") + '\0');
    // A change makes the calls write the whole file again, which has to move the mark back to the
    // end.
    ASSERT_EQ(SetText(key, "By", "calls"), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string rewritten = registry.Text();
    // The first and the last place found are the same, so the promise is not repeated.
    EXPECT_EQ(rewritten.find("; Written whole"), rewritten.rfind("; Written whole"));
    // The mark with its line feed is 14 characters long, so it must be the last line, and the
    // first mark found is also the only one.
    EXPECT_EQ(rewritten.find("; End of file\n"), rewritten.size() - 14);
    // A file written before the mark existed, cut at a line end, is read
    // as it stands: nothing tells it from a whole one.
    const std::string older = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Environment]\n"
                              "\"TLFPAGECOUNT\"=\"12\"\n\n[HKEY_CURRENT_USER\\Other]\n";
    registry.Write(older);
    EXPECT_EQ(RegistryFileProblem(), "");
    key = Create(HKEY_CURRENT_USER, "Environment");
    EXPECT_EQ(Query(key, "TLFPAGECOUNT"), std::string("12") + '\0');
    RegCloseKey(key);
}

TEST(Registry, KeysAreCreatedNoDeeperThanTheFileMayHold)
{
    TempRegistry registry;
    // Starts with one level, and the loop adds 511 more, which reaches the limit of 512.
    std::string path = "A";
    for (int level = 2; level <= 512; ++level) path += "\\A";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    HKEY deeper = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key, "B", KEY_ALL_ACCESS, &deeper), ERROR_INVALID_PARAMETER);
    // Dropping the first two characters takes one level off. The 511 left and the two of
    // SOFTWARE\Classes make 513, one too many.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path.substr(2).c_str(), KEY_ALL_ACCESS, &deeper),
              ERROR_INVALID_PARAMETER);  // below SOFTWARE\Classes
    RegCloseKey(key);
    // The deepest key that can be created must also be one the reader accepts, or the calls would
    // write a file they then call damaged.
    EXPECT_EQ(RegistryFileProblem(), "");
}

// 400,000 levels are built and taken apart on a thread whose stack holds
// a few thousand frames: taking them apart a frame a level would overflow
// it and end the process.
TEST(Registry, AKeyTreeOfAnyDepthIsTakenApartWithoutRecursion)
{
    constexpr int kLevels = 400000;
    // Captures nothing, since kLevels is a compile-time constant, and so converts to the plain
    // function pointer that pthread_create takes.
    const auto tree = [](void* built) -> void* {
        {
            // Lives in an inner block, so the tree is taken apart on this thread with its small
            // stack, before the thread returns.
            registry_detail::RegistryKeyNode root;
            registry_detail::RegistryKeyNode* key = &root;
            for (int level = 0; level < kLevels; ++level)
                key = &key->AddSubkey("A");
            // Walks down the first sub-key of each level, to prove that the tree really was as
            // deep as intended.
            int depth = 0;
            for (key = &root; !key->subkeys.empty(); key = key->subkeys.front().get())
                ++depth;
            *static_cast<int*>(built) = depth;
        }
        return nullptr;
    };
    // Runs in a child process, so a stack overflow fails this test without ending the test
    // program. Exit code 2 means the thread did not start, 1 that the depth was wrong.
    EXPECT_EXIT(
        {
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, 256 * 1024);
            int built = 0;
            pthread_t thread;
            if (pthread_create(&thread, &attributes, tree, &built) != 0)
                _exit(2);
            pthread_join(thread, nullptr);
            _exit(built == kLevels ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Registry, RewriteKeepsWhatTheCallsDoNotUse)
{
    // Alone, and as a publication does it: inside a transaction.
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        TempRegistry registry;
        // Holds things the calls have no use for: comments, qword values, a section under
        // HKEY_USERS and one that deletes a key.
        registry.Write("Windows Registry Editor Version 5.00\r\n\r\n"
                       "; written by hand\r\n\r\n"
                       "[HKEY_USERS\\.DEFAULT\\Environment]\r\n"
                       "\"TEMP\"=\"/tmp\"\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Environment]\r\n"
                       "; the counts of the last run\r\n"
                       "\"Big\"=qword:0000000100000000\r\n"
                       "\"TLFPAGECOUNT\"=\"3\"\r\n"
                       "\"Gone\"=qword:00000001\r\n\r\n"
                       "[-HKEY_CURRENT_USER\\Old]\r\n");
        // Left empty in the first round, where each call writes the file by itself.
        std::optional<RegistryTransaction> transaction;
        if (inTransaction) transaction.emplace(platform::Durability::Unsynced);
        HKEY key = Create(HKEY_CURRENT_USER, "Environment");
        ASSERT_EQ(SetText(key, "TLFPAGECOUNT", "12"), ERROR_SUCCESS);
        // A value the calls write or delete replaces the kept one of its name.
        ASSERT_EQ(RegDeleteValue(key, "Gone"), ERROR_SUCCESS);
        // "Big" is kept in the file but not listed, because the calls do not handle its type.
        EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"TLFPAGECOUNT"}));
        RegCloseKey(key);
        // Ends the transaction and so writes the file, which must happen before the text is
        // compared. In the first round there is nothing to end.
        transaction.reset();
        // Line ends become plain line feeds, and HKEY_CURRENT_USER now comes before HKEY_USERS.
        // "Big" keeps its place and its comment, while "Gone" has left no trace.
        EXPECT_EQ(registry.Text(), "Windows Registry Editor Version 5.00\n"
                                   "; Written whole: the file ends with \"; End of file\".\n\n"
                                   "; written by hand\n\n"
                                   "[HKEY_CURRENT_USER\\Environment]\n"
                                   "; the counts of the last run\n"
                                   "\"Big\"=qword:0000000100000000\n"
                                   "\"TLFPAGECOUNT\"=\"12\"\n\n"
                                   "[HKEY_USERS\\.DEFAULT\\Environment]\n"
                                   "\"TEMP\"=\"/tmp\"\n\n"
                                   "[-HKEY_CURRENT_USER\\Old]\n\n"
                                   "; End of file\n");
    }
}

TEST(Registry, EveryCallSeesTheFileAsItIsNow)
{
    TempRegistry registry;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared");
    ASSERT_EQ(SetText(key, "AdvCheckUpdate", "7"), ERROR_SUCCESS);
    // Another process (or another copy of this code) rewrites the file.
    registry.Write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared]\n"
                   "\"AdvCheckUpdate\"=\"30\"\n\"AdvLastUpdateCheck\"=\"100\"\n");
    // The handle was opened before the file was replaced, yet it gives the new value, so a handle
    // may not hold on to data it read earlier.
    EXPECT_EQ(Query(key, "AdvCheckUpdate"), std::string("30") + '\0');
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"AdvCheckUpdate", "AdvLastUpdateCheck"}));
    RegCloseKey(key);
}

TEST(Registry, ReadOnlyOrForeignFilesAreNeverChanged)
{
    TempRegistry registry;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked");
    ASSERT_EQ(SetText(key, "kept", "1"), ERROR_SUCCESS);
    // From here on each change must fail and leave the text as it is.
    registry.MakeReadOnly();
    const std::string before = registry.Text();
    EXPECT_EQ(SetText(key, "new", "2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(key, "kept"), ERROR_ACCESS_DENIED);
    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key, "Sub", KEY_ALL_ACCESS, &created), ERROR_ACCESS_DENIED);
    // Opening what exists needs no change and still works, as does reading.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked", KEY_ALL_ACCESS, &created), ERROR_SUCCESS);
    // Asking for full access to a key that exists is not itself a change, so the handle is given
    // and can be read from.
    EXPECT_EQ(Query(created, "kept"), std::string("1") + '\0');
    EXPECT_EQ(registry.Text(), before);
    RegCloseKey(created);
    RegCloseKey(key);

    TempRegistry foreign;
    // Without the header line the file belongs to something else. It counts as damaged, and even a
    // create call leaves it untouched.
    foreign.Write("[section]\nsomething=else\n");
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Environment", KEY_ALL_ACCESS, &key), ERROR_BADDB);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Environment", KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(foreign.Text(), "[section]\nsomething=else\n");
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    TempRegistry registry;
    constexpr int kWrites = 150;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        // Separate processes share no memory, so only the locking of the file, and reading it
        // again under that lock, can keep one from undoing the other's writes.
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            // A failed check in a child would not reach the parent's test result, so failures are
            // counted and handed over in the exit code.
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                HKEY key = nullptr;
                std::string sub = "SOFTWARE\\Race\\Writer" + std::to_string(child);
                if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, sub.c_str(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
                    ++failures;
                    continue;
                }
                std::string name = "v" + std::to_string(child) + "_" + std::to_string(i);
                failures += SetText(key, name.c_str(), std::to_string(i)) != ERROR_SUCCESS;
                // Both children also write to this one key, under names that differ by child, such
                // as v0_7 and v1_7, so no write replaces another.
                HKEY shared = nullptr;
                failures += RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Race", KEY_ALL_ACCESS, &shared) !=
                            ERROR_SUCCESS;
                failures += SetText(shared, name.c_str(), "x") != ERROR_SUCCESS;
                RegCloseKey(shared);
                RegCloseKey(key);
            }
            // Leaves at once, so the child neither goes on to the parent's checks nor runs the
            // destructor of the registry they both use.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Race", KEY_READ, &shared), ERROR_SUCCESS);
    // 300 names. A process that wrote back an older reading of the file would have dropped some of
    // the other's.
    EXPECT_EQ(ValueNames(shared).size(), 2u * kWrites);
    EXPECT_EQ(SubkeyNames(shared).size(), 2u);
    for (int child = 0; child < 2; ++child) {
        HKEY key = nullptr;
        std::string sub = "Writer" + std::to_string(child);
        ASSERT_EQ(RegOpenKeyEx(shared, sub.c_str(), KEY_READ, &key), ERROR_SUCCESS);
        std::vector<std::string> names = ValueNames(key);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(kWrites));
        // Each writer's values stand in the order it wrote them, however the two took turns.
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(names[i], "v" + std::to_string(child) + "_" + std::to_string(i));
        RegCloseKey(key);
    }
    RegCloseKey(shared);
}

TEST(Registry, ATransactionIsOneReadAndOneWriteUnderOneLock)
{
    TempRegistry registry;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tx");
    ASSERT_EQ(SetText(key, "kept", "1"), ERROR_SUCCESS);
    const std::string before = registry.Text();
    // Another process, told to write while the transaction runs, must wait
    // for the lock instead of losing its change or ours.
    int go[2];
    // The child waits in read until the parent sends a byte, so it cannot begin writing before the
    // transaction is open.
    ASSERT_EQ(pipe(go), 0);
    // Forked before the transaction starts, so the child takes over none of its lock or pending
    // changes.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        char byte = 0;
        HKEY other = nullptr;
        bool ok = read(go[0], &byte, 1) == 1 &&
                  RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tx", KEY_ALL_ACCESS, &other) == ERROR_SUCCESS &&
                  SetText(other, "c", "4") == ERROR_SUCCESS;
        _exit(ok ? 0 : 1);
    }
    {
        RegistryTransaction transaction(platform::Durability::Unsynced);
        {
            RegistryTransaction inner;  // part of the outer one
            // The end of the inner transaction writes nothing yet; the file is compared with its
            // old text further down.
            EXPECT_EQ(SetText(key, "a", "2"), ERROR_SUCCESS);
        }
        HKEY sub = Create(key, "Sub");
        EXPECT_EQ(SetText(sub, "b", "3"), ERROR_SUCCESS);
        RegCloseKey(sub);
        // A change that fails leaves nothing, not even the levels it made.
        EXPECT_EQ(RegDeleteValue(HKEY_CLASSES_ROOT, "none"), ERROR_FILE_NOT_FOUND);
        // Calls inside the transaction see its pending changes, although the file does not have
        // them yet.
        EXPECT_EQ(Query(key, "a"), std::string("2") + '\0');
        EXPECT_EQ(registry.Text(), before);  // written once, at the end

        EXPECT_EQ(write(go[1], "x", 1), 1);
        // Gives the child a fifth of a second to finish, which it would do if the lock did not
        // hold it back.
        usleep(200000);
        int status = 0;
        // With WNOHANG, 0 means the child is still running.
        EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the other writer did not wait";
    }
    close(go[0]);
    close(go[1]);
    int status = 0;
    // The transaction has ended and given up the lock, so the child can now write and exit.
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // "a" from the transaction comes before "c" from the child, and both are there: the child read
    // the file only after the transaction had written it.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"kept", "a", "c"}));
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"Sub"}));
    HKEY classes = nullptr;
    // The failed delete under HKEY_CLASSES_ROOT could have left this key behind.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", KEY_READ, &classes), ERROR_FILE_NOT_FOUND);

    // A read-only file refuses changes inside a transaction as outside it.
    registry.MakeReadOnly();
    const std::string locked = registry.Text();
    {
        // Made without arguments. The refusal comes from the call itself, not only when the
        // transaction ends and would write.
        RegistryTransaction transaction;
        EXPECT_EQ(SetText(key, "new", "5"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(Query(key, "a"), std::string("2") + '\0');
    }
    EXPECT_EQ(registry.Text(), locked);
    RegCloseKey(key);
}

TEST(Registry, TheFlushedCopyFollowsFlushesAndRestoresWhatACrashDamaged)
{
    TempRegistry registry;
    const std::string copy = registry.path() + ".flushed";
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept");
    ASSERT_EQ(SetText(key, "Setting", "30 days"), ERROR_SUCCESS);
    // Outside a transaction a change is flushed at once, and the copy is made with it.
    EXPECT_EQ(TempDir::ReadFile(copy), registry.Text());  // a flushed write
    const std::string flushed = registry.Text();
    {
        RegistryTransaction publication(platform::Durability::Unsynced);
        ASSERT_EQ(SetText(key, "Count", "7"), ERROR_SUCCESS);
    }
    // An unsynced transaction writes the file but leaves the copy at the last flushed state, one
    // value behind.
    EXPECT_EQ(TempDir::ReadFile(copy), flushed);
    // Brings the copy up to date with what the unsynced transaction wrote.
    ASSERT_EQ(FlushRegistryFile(), ERROR_SUCCESS);
    const std::string sound = registry.Text();
    EXPECT_EQ(TempDir::ReadFile(copy), sound);

    // A damaged file is never flushed over the copy.
    {
        RegistryTransaction publication(platform::Durability::Unsynced);
        ASSERT_EQ(SetText(key, "Count", "8"), ERROR_SUCCESS);
    }
    // Stops after "30", inside a quoted text, as a write broken off by a crash could.
    const std::string cut = sound.substr(0, sound.find("30 days") + 2);
    registry.Write(cut);
    // The damage is found before anything is copied, so the last sound copy survives.
    EXPECT_EQ(FlushRegistryFile(), ERROR_BADDB);
    EXPECT_EQ(TempDir::ReadFile(copy), sound);

    // Restored only from a copy that is whole; the damaged file stays.
    TempDir::WriteFile(copy, sound.substr(0, sound.size() - 5));
    // The copy lost its last five characters and with them the end mark. An empty answer means
    // that nothing was restored.
    EXPECT_EQ(RestoreDamagedRegistryFile(), "");
    EXPECT_EQ(registry.Text(), cut);
    TempDir::WriteFile(copy, sound);
    // An empty file is not worth keeping; of those put aside, the newest
    // three stay.
    const auto damagedFiles = [&] {
        // The names carry date and time, so sorting them puts the oldest first.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(registry.folder()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (int older = 1; older <= 3; ++older)
        TempDir::WriteFile(registry.path() + ".damaged-20200101-00000" + std::to_string(older), "older");
    // Dated in the future but empty. It is missing from the list expected below, so an empty file
    // takes none of the three places.
    TempDir::WriteFile(registry.path() + ".damaged-20300101-000000", "");
    // First 100 zero bytes, which are put aside, then an empty file, which is replaced without
    // being kept.
    for (const std::string& damaged : {std::string(100, '\0'), std::string()}) {
        registry.Write(damaged);
        const std::string said = RestoreDamagedRegistryFile();
        EXPECT_NE(said.find("The registry file " + registry.path() + " was damaged (line 1:"), std::string::npos) << said;
        const std::size_t at = said.find("put aside as ");
        if (damaged.empty()) {
            EXPECT_EQ(at, std::string::npos) << said;
            EXPECT_NE(said.find(". It was replaced by its copy"), std::string::npos) << said;
        } else {
            ASSERT_NE(at, std::string::npos) << said;
            // "put aside as " is 13 characters long, and the name runs from there to the next
            // space.
            const std::string aside = said.substr(at + 13, said.find(' ', at + 13) - at - 13);
            EXPECT_EQ(aside.rfind(registry.path() + ".damaged-", 0), 0u) << aside;
            EXPECT_EQ(TempDir::ReadFile(aside), damaged);
            const std::string name = std::filesystem::path(aside).filename().string();
            const std::string base = std::filesystem::path(registry.path()).filename().string();
            // The new file makes four with the three from 2020, so the oldest, ending in 000001,
            // has to go.
            EXPECT_EQ(damagedFiles(), (std::vector<std::string>{base + ".damaged-20200101-000002",
                                                                base + ".damaged-20200101-000003", name}));
        }
        EXPECT_EQ(registry.Text(), sound);
        // The handle from the start of the test still works on the restored file.
        EXPECT_EQ(Query(key, "Setting"), std::string("30 days") + '\0');
    }
    // The round with the empty file has added nothing.
    EXPECT_EQ(damagedFiles().size(), 3u);
    EXPECT_EQ(RestoreDamagedRegistryFile(), "");  // sound: nothing to do
    RegCloseKey(key);
}

TEST(Registry, ACopyThatCannotBeWrittenIsToldAndARestoreNamesTheCopysDate)
{
    TempRegistry registry;
    const std::string copy = registry.path() + ".flushed";
    // A folder in the copy's place makes writing the copy fail, while the registry file itself can
    // still be written.
    std::filesystem::create_directory(copy);
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept");
    {
        RegistryTransaction publication(platform::Durability::Unsynced);
        ASSERT_EQ(SetText(key, "Count", "7"), ERROR_SUCCESS);
    }
    std::string failed;
    // The error is returned, and the text says which path failed and why.
    EXPECT_NE(FlushRegistryFile(&failed), ERROR_SUCCESS);
    EXPECT_EQ(failed, copy + ": Is a directory");
    std::filesystem::remove(copy);
    // Cleared so that the check below shows a successful flush leaves it empty.
    failed.clear();
    ASSERT_EQ(FlushRegistryFile(&failed), ERROR_SUCCESS);  // tried again, and made
    EXPECT_EQ(failed, "");
    const std::string sound = registry.Text();
    EXPECT_EQ(TempDir::ReadFile(copy), sound);

    // The copy is as old as its last flush, and the restore says when that was.
    const std::time_t then = 1700000000;
    // Sets the copy's modification time to a known moment, since that is what the restore gives as
    // its date.
    const utimbuf times{then, then};
    ASSERT_EQ(utime(copy.c_str(), &times), 0);
    char date[32];
    std::tm local{};
    // The message uses local time, so the expected text is made the same way and holds in any time
    // zone.
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", localtime_r(&then, &local));
    registry.Write(sound.substr(0, sound.size() / 2));
    const std::string said = RestoreDamagedRegistryFile();
    EXPECT_NE(said.find("replaced by its copy as last flushed to disk on " + std::string(date) + ", " + copy + "."),
              std::string::npos)
        << said;
    EXPECT_EQ(registry.Text(), sound);
    RegCloseKey(key);
}

// A copy far larger than any registry (a sparse file of 1 GB) is neither
// read whole to be compared at a flush nor to be restored from.
TEST(Registry, AHugeCopyIsDamagedAndNeverReadWhole)
{
    TempRegistry registry;
    const std::string copy = registry.path() + ".flushed";
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept");
    ASSERT_EQ(SetText(key, "Setting", "30 days"), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string sound = registry.Text();
    // In a child of its own, whose peak memory tells what was read.
    const pid_t child = fork();
    if (child == 0) {
        // Stretches the copy to 1 GB without writing data. The result counts as the first possible
        // failure.
        int failures = truncate(copy.c_str(), 1L << 30) != 0;
        {
            // The unsynced change leaves the copy alone, so the flush that follows meets the huge
            // one.
            RegistryTransaction publication(platform::Durability::Unsynced);
            HKEY again = nullptr;
            RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept", KEY_ALL_ACCESS, &again);
            failures += SetText(again, "Count", "7") != ERROR_SUCCESS;
            RegCloseKey(again);
        }
        failures += FlushRegistryFile() != ERROR_SUCCESS;
        // By now the flush must have replaced the huge copy, or this reading would itself take a
        // gigabyte.
        failures += TempDir::ReadFile(copy) != TempDir::ReadFile(registry.path());
        failures += truncate(copy.c_str(), 1L << 30) != 0;
        // An empty file is damaged, so a restore is tried, but the stretched copy must be turned
        // down and the answer stay empty.
        registry.Write("");
        failures += !RestoreDamagedRegistryFile().empty();
        rusage used{};
        getrusage(RUSAGE_SELF, &used);
        // Linux counts ru_maxrss in kilobytes, so the limit is 256 MB, a quarter of what reading
        // the copy whole would take.
        _exit(failures == 0 && used.ru_maxrss < 256 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Registry, FileLocation)
{
    TempRegistry registry;
    EXPECT_EQ(RegistryFilePath(), registry.path());
    EXPECT_EQ(PathBesideRegistry("environment.sh"), registry.folder() + "/environment.sh");

    // Kept so that it can be put back at the end, as the checks below change it.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // While this variable is set it decides the path; without it the configuration folders are
    // used.
    unsetenv("TALLYLEAF_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(RegistryFilePath(), "/somewhere/config/tallyleaf/registry.reg");
    // A relative folder is passed over, and the path falls back to .config under HOME, just as
    // when the variable is not set.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(RegistryFilePath(), "/home/someone/.config/tallyleaf/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryFilePath(), "/home/someone/.config/tallyleaf/registry.reg");
    setenv("HOME", home.c_str(), 1);
}
