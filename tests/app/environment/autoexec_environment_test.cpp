/*
 * Checks the editing of an Autoexec.bat on real files. Each row of a table writes a text, sets or
 * removes one variable in it and compares the whole file afterwards, so a change to a neighbouring
 * line shows as well. A second test covers the results and the standard error text of calls that
 * find no file or cannot open it.
 */
#include "app/core/environment/autoexec_environment.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/temp_registry.h"

TEST(AutoexecEnvironment, EditsOnlyTheVariablesLine)
{
    // The texts before and after are whole file contents, line ends included. With set false,
    // value names the list element to take out.
    struct Case {
        std::string before;
        std::string name;
        std::string value;
        bool set;
        std::string after;
    };
    // Tildes stand for percent signs, and a new variable given such a value refers to itself
    // first: P with ~X~ becomes %P%;%X%. Removing the last element leaves its separator, as in
    // c:\dos;, and adding c:\new to that gives c:\dos;c:\new without a second semicolon.
    const Case cases[] = {
        {"@echo off\r\nset TLFPAGECOUNT=3\r\nrem x\r\n", "TLFPAGECOUNT", "12", true,
         "@echo off\r\nset TLFPAGECOUNT=12\r\nrem x\r\n"},
        {"@echo off\r\n", "TLFPAGECOUNT", "12", true, "@echo off\r\nset TLFPAGECOUNT=12\r\n"},
        {"", "TLFPAGECOUNT", "12", true, "set TLFPAGECOUNT=12\r\n"},
        {"", "P", "~X~", true, "set P=%P%;%X%\r\n"},
        {"", "TLFPAGECOUNT", "", false, ""},
        // The value must be the whole value, not its end; a longer name is another variable.
        {"set TLFPAGECOUNT=312\r\n", "TLFPAGECOUNT", "12", true, "set TLFPAGECOUNT=12\r\n"},
        {"set TLFPAGECOUNT=12\r\n", "TLFPAGECOUNT", "12", true, "set TLFPAGECOUNT=12\r\n"},
        {"set TLFPAGECOUNTX=1\r\n", "TLFPAGECOUNT", "2", true, "set TLFPAGECOUNTX=1\r\nset TLFPAGECOUNT=2\r\n"},
        // Removing the only line empties the file instead of leaving the variable set.
        {"set TLFPAGECOUNT=3\r\n", "TLFPAGECOUNT", "", false, ""},
        {"a\r\nset TLFPAGECOUNT=3\r\nb\r\n", "TLFPAGECOUNT", "3", false, "a\r\nb\r\n"},
        {"a\r\n", "TLFPAGECOUNT", "3", false, "a\r\n"},
        // Lists: whole elements only.
        {"set PATH=c:\\dos;c:\\bin\r\n", "PATH", "c:\\new", true, "set PATH=c:\\dos;c:\\bin;c:\\new\r\n"},
        {"set PATH=c:\\dos;\r\n", "PATH", "c:\\new", true, "set PATH=c:\\dos;c:\\new\r\n"},
        {"set PATH=c:\\dos;c:\\bin\r\n", "PATH", "c:\\bin", true, "set PATH=c:\\dos;c:\\bin\r\n"},
        {"set PATH=ab;c\r\n", "PATH", "b", true, "set PATH=ab;c;b\r\n"},
        {"set PATH=c:\\dos;c:\\bin\r\n", "PATH", "c:\\bin", false, "set PATH=c:\\dos;\r\n"},
        {"set PATH=c:\\dos;c:\\bin\r\nx\r\n", "PATH", "c:\\dos", false, "set PATH=c:\\bin\r\nx\r\n"},
        {"set PATH=c:\\dos;c:\\bin\r\n", "PATH", "c:\\none", false, "set PATH=c:\\dos;c:\\bin\r\n"},
        // Lines ended by a lone line feed, and a last line without an end.
        {"echo\nset TLFPAGECOUNT=3\nrem", "TLFPAGECOUNT", "4", true, "echo\nset TLFPAGECOUNT=4\nrem"},
        {"echo\nset TLFPAGECOUNT=3", "TLFPAGECOUNT", "4", true, "echo\nset TLFPAGECOUNT=4"},
    };
    TempRegistry folder;
    const std::string path = folder.folder() + "/autoexec.bat";
    for (const Case& c : cases) {
        // The rows share one path, so a failure is told with the row's own text and operation.
        SCOPED_TRACE("\"" + c.before + "\" " + (c.set ? "set " : "remove ") + c.name + " " + c.value);
        TempDir::WriteFile(path, c.before);
        EXPECT_EQ(SetAutoexecFileVariable(path, c.name, c.value, c.set), 0);
        EXPECT_EQ(TempDir::ReadFile(path), c.after);
    }
}

TEST(AutoexecEnvironment, FailuresAreLogged)
{
    TempRegistry folder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetAutoexecEnvironmentVariable("TLFPAGECOUNT", "1", true), 1);
    EXPECT_EQ(SetAutoexecFileVariable(folder.folder() + "/missing.bat", "TLFPAGECOUNT", "1", true), 1);
    // The path is the folder itself: it exists but cannot be opened as a file, hence 5 and not the
    // 1 of a missing file.
    EXPECT_EQ(SetAutoexecFileVariable(folder.folder(), "TLFPAGECOUNT", "1", true), 5);
    // The first message has no line feed, so the second follows on the same line. The order of the
    // three calls is part of the expected text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to locate Autoexec.bat on c:\\ or d:\\ "
              "Error - Open Autoexec.bat : The system cannot find the file specified.\n"
              "Error - Open Autoexec.bat : Access is denied.\n");
}
