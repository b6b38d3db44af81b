// moonkepler-tle's output files as a user names them on the command line:
// a table sent to standard output joins what is already there.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/ElementSetSamples.h"
#include "tests/ProcessRunner.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;

// `check --table /dev/stdout >> log.txt`: the table (written as it is made)
// and the summary join what the file standard output is open on already
// holds, and that file stays the same file.
TEST(TleOutputFiles, ATableOnStandardOutputJoinsTheLog)
{
    const TemporaryDirectory directory;
    WriteFile(directory.File("iss.tle"), IssSet);
    ProcessOptions log;
    log.OutputPath = directory.File("log.txt");
    log.AppendOutput = true;
    WriteFile(log.OutputPath, "an earlier line\n");
    struct stat before {};
    ASSERT_EQ(stat(log.OutputPath.c_str(), &before), 0);
    const ProcessResult result = RunProcess(
        TleExecutable, {"check", "--table", "/dev/stdout", directory.File("iss.tle")}, "", directory.Path(), log);
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::string text = ReadFile(log.OutputPath);
    EXPECT_EQ(text.rfind("an earlier line\n", 0), 0u) << text.substr(0, 200);
    const std::size_t table = text.find("\nset,utc,error_deg,");
    const std::size_t summary = text.find("\nset\tepoch_utc\t");
    ASSERT_NE(table, std::string::npos) << text;
    ASSERT_NE(summary, std::string::npos) << text;
    EXPECT_EQ(text.find("\nset,utc,error_deg,", table + 1), std::string::npos);
    EXPECT_EQ(text.find("\nset\tepoch_utc\t", summary + 1), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    struct stat after {};
    ASSERT_EQ(stat(log.OutputPath.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
