// moonkepler-tle given input meant to make it run away, eat memory or
// destroy files: windows whose steps cannot be told apart, windows that make
// no sense, repeated options, outputs named over inputs, runs that ask for
// too many samples, and running out of memory. Each is refused or ended
// with one line and a documented status, and nothing is written.

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ElementSetSamples.h"
#include "tests/ProcessRunner.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;


// A fitted set, as `fit --span 7 2025 3` writes it: its name gives its window.
const std::string MoonSpanSet = "MOON 2025-03-01 +7d\n"
                                "1 99999U          25063.50000000  .00000000  00000-0  00000-0 0    10\n"
                                "2 99999  28.5945 359.6567 0482568   2.1895  38.7798  0.03784159    08\n";

// A set that names a span of `days` days from 2025-03-01 (the lines of
// MoonSpanSet under another name).
std::string MoonSetNamed(int days)
{
    return "MOON 2025-03-01 +" + std::to_string(days) + "d" + MoonSpanSet.substr(MoonSpanSet.find('\n'));
}

// AddressSanitizer reserves terabytes of address space for its shadow
// memory: a sanitized build runs without an address-space limit, and the
// test that needs one is skipped there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// Enough for any sound run of these fixtures; a run that grows without
// bound meets it in seconds instead of taking the machine's memory.
constexpr long MemoryLimit = 1024L << 20;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    return shown;
}

class TleHostile : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments, long memoryLimit = MemoryLimit)
    {
        ProcessOptions options;
        options.TimeoutSeconds = 60;
        options.MemoryLimit = AddressSanitizer ? 0 : memoryLimit;
        return RunProcess(TleExecutable, arguments, "", directory_.Path(), options);
    }
    std::string File(const std::string& name) const { return directory_.File(name); }

    // A refusal: status 2, nothing on standard output, one line on standard
    // error that starts with the program's name and holds each of `named`.
    void ExpectRefused(const ProcessResult& result, const std::vector<std::string>& named)
    {
        EXPECT_EQ(result.ExitStatus, 2) << result.Errors;
        EXPECT_EQ(result.Output, "");
        EXPECT_EQ(result.Errors.rfind("moonkepler-tle: ", 0), 0u) << result.Errors;
        const std::vector<std::string> lines = Lines(result.Errors);
        ASSERT_FALSE(lines.empty());
        for (const std::string& text : named) EXPECT_NE(lines[0].find(text), std::string::npos) << result.Errors;
    }

private:
    TemporaryDirectory directory_;
};

// Steps below the resolution of the minutes: adding the step leaves the
// minute as it was. Refused, from the command line and from a file.
TEST_F(TleHostile, StepsThatCannotBeToldApartAreRefused)
{
    WriteFile(File("iss.tle"), IssSet);
    WriteFile(File("far.tle"), IssLine1 + "\n" + IssLine2 + " 1e16 10000000000000002 1\n");
    ExpectRefused(Run({"propagate", "--from", "999999999.9999998", "--to", "1000000000", "--step", "0.00000001",
                       File("iss.tle")}),
                  {"--step", "cannot be told apart"});
    ExpectRefused(Run({"propagate", File("far.tle")}), {File("far.tle") + ":2:", "window"});
}

// A window after column 69 of line 2 keeps the limits of --from, --to and
// --step: one line naming the file, the line and the field. The command
// line refuses the same windows.
TEST_F(TleHostile, AFileWindowIsCheckedLikeTheCommandLine)
{
    struct Case {
        const char* Window;  // start stop step after column 69
        const char* Field;   // as the message names it
        const char* Limit;   // what the message says is wrong
    };
    const Case cases[] = {
        {"0 1440 0", "window step", "above 0 and at most 1e9"},
        {"0 1440 -5", "window step", "above 0 and at most 1e9"},
        {"100 0 10", "window stop", "before the start"},
        {"0 1e300 1e-300", "window stop", "1e9"},
        {"0 1000000000 0.001", "window step", "1000000 steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Window);
        WriteFile(File("w.tle"), IssLine1 + "\n" + IssLine2 + " " + c.Window + "\n");
        for (const char* subcommand : {"propagate", "check"}) {
            ExpectRefused(Run({subcommand, File("w.tle")}), {File("w.tle") + ":2:", c.Field, c.Limit});
        }
    }
    WriteFile(File("iss.tle"), IssSet);
    struct CommandLine {
        std::vector<std::string> Window;
        const char* Option;
        const char* Limit;
    };
    const CommandLine commandLines[] = {
        {{"--from", "0", "--to", "1440", "--step", "0"}, "--step", "above 0 and at most 1e9"},
        {{"--from", "100", "--to", "0", "--step", "10"}, "--to", "before the start"},
        {{"--from", "0", "--to", "1000000000", "--step", "0.001"}, "--step", "1000000 steps"},
    };
    for (const CommandLine& c : commandLines) {
        std::vector<std::string> arguments = {"propagate"};
        arguments.insert(arguments.end(), c.Window.begin(), c.Window.end());
        arguments.push_back(File("iss.tle"));
        SCOPED_TRACE(Shown(arguments));
        ExpectRefused(Run(arguments), {c.Option, c.Limit});
    }
}

// A repeated option, one file named for both outputs, and an output that is
// one of the inputs (by name, through a link, or as a hard link) are
// refused before anything is read or written: the inputs stay as they were.
TEST_F(TleHostile, RepeatedOptionsAndOutputsOverInputsAreRefused)
{
    WriteFile(File("victim.tle"), IssSet);
    ASSERT_EQ(symlink(File("victim.tle").c_str(), File("link.tle").c_str()), 0);
    ASSERT_EQ(link(File("victim.tle").c_str(), File("hard.tle").c_str()), 0);
    struct Case {
        std::vector<std::string> Arguments;
        std::vector<std::string> Named;
    };
    const Case cases[] = {
        {{"check", "--table", File("a.csv"), "--table", File("b.csv"), File("victim.tle")}, {"--table", "twice"}},
        {{"check", "--step", "30", "--step", "60", File("victim.tle")}, {"--step", "twice"}},
        {{"check", "--ignore-checksums", "--ignore-checksums", File("victim.tle")}, {"twice"}},
        {{"fit", "--span", "7", "--span", "1", "2025"}, {"--span", "twice"}},
        {{"fit", "--format", "tle", "--format", "omm", "2025"}, {"--format", "twice"}},
        {{"check", "--table", File("s.csv"), "--plot", File("s.csv"), File("victim.tle")}, {"--table", "--plot"}},
        {{"check", "--table", File("s.csv"), "--plot", File(".") + "/s.csv", File("victim.tle")}, {"--plot"}},
        {{"fit", "--table", File("s.csv"), "--plot", File("s.csv"), "2025", "1"}, {"--table", "--plot"}},
        {{"check", File("victim.tle"), "--table", File("victim.tle")}, {"--table", "input"}},
        {{"check", File("victim.tle"), "--plot", File("link.tle")}, {"--plot", "input"}},
        {{"check", File("victim.tle"), "--table", File("hard.tle")}, {"--table", "input"}},
        {{"propagate", "--from", "0", "--to", "10", "--step", "99999999999", File("victim.tle")}, {"--step", "1e9"}},
        {{"check", "--step", "99999999999", File("victim.tle")}, {"--step", "1e9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.Arguments));
        ExpectRefused(Run(c.Arguments), c.Named);
        EXPECT_EQ(ReadFile(File("victim.tle")), IssSet);
        EXPECT_FALSE(FileExists(File("a.csv")) || FileExists(File("b.csv")) || FileExists(File("s.csv")));
    }
    struct stat link {};
    ASSERT_EQ(lstat(File("link.tle").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}

// check's window given by one end only keeps the length of the window the
// set names: seven days for a set without a span, the span's days for a
// fitted set. The summary row shows the window.
TEST_F(TleHostile, CheckWithOnlyOneEndOfTheWindowKeepsItsLength)
{
    WriteFile(File("iss.tle"), IssSet);
    WriteFile(File("moon.tle"), MoonSpanSet);
    struct Case {
        std::vector<std::string> Window;
        std::string File;
        const char* From;
        const char* To;
    };
    const Case cases[] = {
        {{"--from", "2008-09-21"}, "iss.tle", "2008-09-21T00:00:00", "2008-09-28T00:00:00"},
        {{"--to", "2008-09-28T00:00"}, "iss.tle", "2008-09-21T00:00:00", "2008-09-28T00:00:00"},
        {{"--from", "2025-03-03T06:00"}, "moon.tle", "2025-03-03T06:00:00", "2025-03-10T06:00:00"},
        {{"--to", "2460736.5"}, "moon.tle", "2025-02-23T00:00:00", "2025-03-02T00:00:00"},
        {{}, "moon.tle", "2025-03-01T00:00:00", "2025-03-08T00:00:00"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"check"};
        arguments.insert(arguments.end(), c.Window.begin(), c.Window.end());
        arguments.push_back(File(c.File));
        SCOPED_TRACE(Shown(arguments));
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.ExitStatus, 0) << result.Errors;
        const std::vector<std::string> lines = Lines(result.Output);
        ASSERT_EQ(lines.size(), 2u) << result.Output;
        EXPECT_NE(lines[1].find(std::string("\t") + c.From + "\t" + c.To + "\t"), std::string::npos) << lines[1];
    }
}

// A window of a set's own naming that holds too many samples is blamed on
// the set, not on a --step never given; and the samples of all the sets of
// one run together are bounded too (three sets of 41000 days each made a
// run of two minutes).
TEST_F(TleHostile, TooManySamplesAreRefusedPerSetAndPerRun)
{
    WriteFile(File("long.tle"), MoonSetNamed(99999));
    const ProcessResult one = Run({"check", File("long.tle")});
    ExpectRefused(one, {File("long.tle") + ":1:", "span the set names", "1000000 samples"});
    EXPECT_EQ(one.Errors.find("option --step"), std::string::npos) << one.Errors;

    WriteFile(File("three.tle"), MoonSetNamed(41000) + MoonSetNamed(41000) + MoonSetNamed(41000));
    const ProcessResult three = Run({"check", "--table", File("t.csv"), File("three.tle")});
    ExpectRefused(three, {File("three.tle") + ":4:", "1000000 samples in all"});
    EXPECT_FALSE(FileExists(File("t.csv")));
}

// Without --table no table is made: a set with a long name costs its name
// once per output row, not once per sample (a 10 MB name took 3.4 GB).
// Either the name is refused with one line or the check runs in bounded
// memory; it never ends by running out of it.
TEST_F(TleHostile, CheckWithoutATableBuildsNoTable)
{
    WriteFile(File("named.tle"), std::string(4 << 20, 'N') + "\n" + IssSet);
    const ProcessResult result = Run({"check", File("named.tle")}, 256L << 20);
    if (result.ExitStatus == 2) {
        EXPECT_EQ(Lines(result.Errors).size(), 1u);
        EXPECT_NE(result.Errors.find(File("named.tle") + ":1:"), std::string::npos) << result.Errors.substr(0, 200);
    } else {
        EXPECT_EQ(result.ExitStatus, 0) << result.Errors.substr(0, 200);
        EXPECT_EQ(Lines(result.Output).size(), 2u);
    }
}

// Running out of memory ends in one line and status 4, not in
// std::terminate (status 134): a 64 MB name line read in a 48 MB address
// space. A reader that refuses the name before holding it gives one line and
// status 2 instead.
TEST_F(TleHostile, OutOfMemoryEndsInOneLineAndStatus4)
{
    if (AddressSanitizer) GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    WriteFile(File("big.tle"), std::string(64 << 20, 'N') + "\n" + IssSet);
    const ProcessResult result = Run({"check", "--table", File("t.csv"), File("big.tle")}, 48L << 20);
    if (result.ExitStatus == 2) {
        EXPECT_EQ(Lines(result.Errors).size(), 1u);
    } else {
        EXPECT_EQ(result.ExitStatus, 4) << result.Errors.substr(0, 200);
        EXPECT_EQ(result.Errors, "moonkepler-tle: out of memory\n");
    }
    EXPECT_EQ(result.Output, "");
    EXPECT_FALSE(FileExists(File("t.csv")));
}

}  // namespace
