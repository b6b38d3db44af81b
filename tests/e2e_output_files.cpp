// moonkepler-tle's output files as a user names them on the command line:
// a table sent to standard output joins what is already there.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "ProcessRunner.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;

// `check --table /dev/stdout > log.txt`: the summary and then the table, in
// the file standard output is open on, which stays the same file.
TEST(TleOutputFiles, ATableOnStandardOutputFollowsTheSummary)
{
    const TemporaryDirectory directory;
    WriteFile(directory.File("iss.tle"),
              "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
              "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n");
    ProcessOptions log;
    log.OutputPath = directory.File("log.txt");
    WriteFile(log.OutputPath, "");
    struct stat before {};
    ASSERT_EQ(stat(log.OutputPath.c_str(), &before), 0);
    const ProcessResult result = RunProcess(
        TleExecutable, {"check", "--table", "/dev/stdout", directory.File("iss.tle")}, "", directory.Path(), log);
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::string text = ReadFile(log.OutputPath);
    const std::size_t table = text.find("set,utc,error_deg,");
    EXPECT_EQ(text.rfind("set\tepoch_utc\t", 0), 0u) << text.substr(0, 200);
    ASSERT_NE(table, std::string::npos);
    EXPECT_GT(table, 0u);
    EXPECT_EQ(text[table - 1], '\n');
    struct stat after {};
    ASSERT_EQ(stat(log.OutputPath.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
