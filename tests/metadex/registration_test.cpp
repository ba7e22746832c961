// Registration of the server through comreg, in a registry of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/metadex/MetadexTestSupport.h"
#include "tests/support/temp_registry.h"

using namespace metadextest;

namespace {

// The bracket stays open on purpose: users append a subkey and the closing "]", as in kClasses +
// "\\CLSID]".
const std::string kClasses = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";
const std::string kClsid = "{97D24184-7D5E-43B1-8A0C-2146D223C1FF}";
const std::string kLibid = "{97168875-A0CE-459F-A821-A03272C9F6CC}";
const std::string kIid = "{973E0243-C598-45F4-BD3F-B0E53601E459}";

// The absolute path with links resolved, which is the form the registered path is compared in.
// METADEX_LIBRARY itself may be relative or lead through a link.
std::string LibraryPath() { return std::filesystem::canonical(METADEX_LIBRARY).string(); }

// Runs comreg as a process of its own and returns its exit status. The tests expect 0 for success,
// 1 for a library that can't be loaded and 2 for wrong arguments.
int Comreg(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{COMREG_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

// Writes a string value as registry files hold it, with a backslash ahead of each backslash and
// double quote: a\b becomes a\\b. Key names in brackets are not escaped, so this is used for
// values alone.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// The keys a registration writes, in the order it writes them.
std::string RegisteredKeys(const std::string& library)
{
    // Everything ahead of the last slash, so "/x/lib.so" gives "/x". It is the expected HELPDIR
    // value.
    const std::string folder = library.substr(0, library.rfind('/'));
    const std::string cls = kClasses + "\\CLSID\\" + kClsid;
    const std::string lib = kClasses + "\\TypeLib\\" + kLibid + "\\1.0";
    const std::string itf = kClasses + "\\Interface\\" + kIid;
    // Each block is a key, its values and an empty line, with "@" for the default value. Keys
    // without values, such as CLSID and TypeLib, are listed too, because the test compares the
    // whole text. A change in the order of writing therefore fails it as much as a wrong value.
    return kClasses + "\\Metadex.MetadexCom.1]\n@=\"MetadexCom Class\"\n\n" +
           kClasses + "\\Metadex.MetadexCom.1\\CLSID]\n@=\"" + kClsid + "\"\n\n" +
           kClasses + "\\Metadex.MetadexCom]\n@=\"MetadexCom Class\"\n\n" +
           kClasses + "\\Metadex.MetadexCom\\CLSID]\n@=\"" + kClsid + "\"\n\n" +
           kClasses + "\\Metadex.MetadexCom\\CurVer]\n@=\"Metadex.MetadexCom.1\"\n\n" +
           kClasses + "\\CLSID]\n\n" +
           cls + "]\n@=\"MetadexCom Class\"\n\n" +
           cls + "\\ProgID]\n@=\"Metadex.MetadexCom.1\"\n\n" +
           cls + "\\VersionIndependentProgID]\n@=\"Metadex.MetadexCom\"\n\n" +
           cls + "\\Programmable]\n\n" +
           cls + "\\InprocServer32]\n@=\"" + Escaped(library) + "\"\n\"ThreadingModel\"=\"Apartment\"\n\n" +
           cls + "\\TypeLib]\n@=\"" + kLibid + "\"\n\n" +
           kClasses + "\\TypeLib]\n\n" +
           kClasses + "\\TypeLib\\" + kLibid + "]\n\n" +
           lib + "]\n@=\"Metadex 1.0 Type Library\"\n\n" +
           lib + "\\FLAGS]\n@=\"0\"\n\n" +
           lib + "\\HELPDIR]\n@=\"" + Escaped(folder) + "\"\n\n" +
           lib + "\\409]\n\n" +
           lib + "\\409\\win32]\n@=\"" + Escaped(library) + "\"\n\n" +
           kClasses + "\\Interface]\n\n" +
           itf + "]\n@=\"IMetadexCom\"\n\n" +
           itf + "\\ProxyStubClsid]\n@=\"{00020424-0000-0000-C000-000000000046}\"\n\n" +
           itf + "\\ProxyStubClsid32]\n@=\"{00020424-0000-0000-C000-000000000046}\"\n\n" +
           itf + "\\TypeLib]\n@=\"" + kLibid + "\"\n\"Version\"=\"1.0\"\n\n";
}

// What stands ahead of the registered keys, including the two parent keys. It is built from
// kClasses, so it has to be defined after it: constants in one source file are initialised in the
// order they are written.
const std::string kHead = "Windows Registry Editor Version 5.00\n; Written whole: the file ends with \"; End of file\".\n\n"
                          "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n" + kClasses + "]\n\n";
const std::string kEnd = "; End of file\n";

}  // namespace

TEST(Registration, WritesTheKeyTableIntoAnEmptyRegistryAndRemovesItAgain)
{
    // Has to exist before comreg runs, so that the registration goes into this registry.
    TempRegistry registry;
    ASSERT_EQ(Comreg({METADEX_LIBRARY}), 0);
    EXPECT_EQ(registry.Text(), kHead + RegisteredKeys(LibraryPath()) + kEnd);

    ASSERT_EQ(Comreg({"-u", METADEX_LIBRARY}), 0);
    // Unregistering doesn't bring back the empty registry: the shared parents CLSID, TypeLib and
    // Interface stay, without subkeys, since other classes may keep theirs there.
    EXPECT_EQ(registry.Text(), kHead + kClasses + "\\CLSID]\n\n" + kClasses + "\\TypeLib]\n\n" + kClasses +
                                   "\\Interface]\n\n" + kEnd);
}

TEST(Registration, RegisteringAgainReplacesTheClassKeyWithItsStraySubkeys)
{
    TempRegistry registry;
    // "Stray" lies directly under the class key, and "Inner" under Programmable, a key that
    // registration writes itself. Writing the values over the old ones would leave both, so they
    // vanish only if the old class key is deleted with its whole tree.
    registry.Write("Windows Registry Editor Version 5.00\n\n" + kClasses + "\\CLSID\\" + kClsid +
                   "\\Stray]\n@=\"old\"\n\n" + kClasses + "\\CLSID\\" + kClsid + "\\Programmable\\Inner]\n\n");
    ASSERT_EQ(Comreg({METADEX_LIBRARY}), 0);
    const std::string once = registry.Text();
    EXPECT_EQ(once.find("Stray"), std::string::npos);
    EXPECT_EQ(once.find("Inner"), std::string::npos);
    ASSERT_EQ(Comreg({METADEX_LIBRARY}), 0);
    // A second registration gives the same text, with no key doubled or moved.
    EXPECT_EQ(registry.Text(), once);
}

TEST(Registration, UnregisteringLeavesSiblingsAndForeignSubkeys)
{
    TempRegistry registry;
    // Four neighbours to preserve: another class, a foreign subkey under our own ProgID, a second
    // version of our type library, and another interface.
    const std::string others = "Windows Registry Editor Version 5.00\n\n" + kClasses + "\\CLSID\\{OTHER}]\n@=\"x\"\n\n" +
                               kClasses + "\\Metadex.MetadexCom\\Shell]\n@=\"mine\"\n\n" + kClasses + "\\TypeLib\\" +
                               kLibid + "\\2.0]\n@=\"newer\"\n\n" + kClasses + "\\Interface\\{OTHER}]\n\n";
    registry.Write(others);
    ASSERT_EQ(Comreg({METADEX_LIBRARY}), 0);
    ASSERT_EQ(Comreg({"-u", METADEX_LIBRARY}), 0);
    const std::string text = registry.Text();
    // The values are searched together with their keys, so a neighbour that was kept but emptied
    // fails as well.
    EXPECT_NE(text.find("CLSID\\{OTHER}]\n@=\"x\""), std::string::npos);
    EXPECT_NE(text.find("Interface\\{OTHER}]"), std::string::npos);
    EXPECT_NE(text.find(kLibid + "\\2.0]\n@=\"newer\""), std::string::npos);
    // The ProgID key stays for the other program's subkey, without our values.
    EXPECT_NE(text.find("Metadex.MetadexCom]\n\n"), std::string::npos);
    EXPECT_NE(text.find("Metadex.MetadexCom\\Shell]\n@=\"mine\""), std::string::npos);
    // The library's id is not in this list, because its key must stay for version 2.0. The bracket
    // in "\\1.0]" ties the search to the end of a key name.
    for (const std::string& gone : {kClsid, kIid, std::string("Metadex.MetadexCom.1"), std::string("CurVer"),
                                   std::string("\\1.0]"), std::string("MetadexCom Class")})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

TEST(Registration, APathWithAQuoteIsWrittenAsItIs)
{
    TempRegistry registry;
    TempDir folder;
    std::filesystem::create_directory(folder / "it's here");
    // The library is copied so that the test can choose its path. The path holds an apostrophe and
    // a space but no backslash or double quote, so it is expected without Escaped.
    const std::string copy = folder / "it's here/libmetadex.so";
    std::filesystem::copy_file(METADEX_LIBRARY, copy);
    ASSERT_EQ(Comreg({copy}), 0);
    EXPECT_NE(registry.Text().find("InprocServer32]\n@=\"" + copy + "\""), std::string::npos);
}

TEST(Registration, ComregReportsUsageAndLoadFailures)
{
    TempRegistry registry;
    // No path at all, and "-u" without one, are both usage errors with status 2. A path that can't
    // be loaded gives 1. None of the three may write to the registry, whose text is still empty at
    // the end.
    EXPECT_EQ(Comreg({}), 2);
    EXPECT_EQ(Comreg({"-u"}), 2);
    EXPECT_EQ(Comreg({"/nonexistent/libnothing.so"}), 1);
    EXPECT_EQ(registry.Text(), "");
}
