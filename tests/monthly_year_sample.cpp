// A sample of years run in-process: both ends of the 16-bit range, the years
// around the lunar standstills, the months that need the node search's way
// out, and a spread in between. Each must give complete reports, and the
// same reports byte for byte as the build before the evaluations were cut to
// what the run reads (commit 48c188f): each report's 64-bit FNV-1a digest is
// that build's. The years before the calendar reform (-32767 to 1000 here)
// carry the digests of the build that names Gregorian epoch dates (commit
// 91a85cf): only their impossible epochs changed, and with them the daily
// errors of the months whose Epoch-Day had lost the epoch's instant.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "monthly/MainFlow.h"
#include "tests/ProcessRunner.h"
#include "io/TextSink.h"

namespace {

std::size_t CountLines(const std::string& text) { return SplitCrLfLines(text).size(); }

// 64-bit FNV-1a of the bytes of text.
std::uint64_t Fnv1a64(const std::string& text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

struct SampleYear {
    int Year;
    std::uint64_t ElementDigest;     // of yyyy.mon
    std::uint64_t ComparisonDigest;  // of yyyy.vgl
};

std::ostream& operator<<(std::ostream& out, const SampleYear& sample) { return out << sample.Year; }

class YearSample : public ::testing::TestWithParam<SampleYear> {
protected:
    void SetUp() override { monthly::StartModules(); }
};

TEST_P(YearSample, GivesCompleteReports)
{
    const auto year = static_cast<std::int16_t>(GetParam().Year);
    io::StringSink console, elementFile, comparisonFile;
    monthly::WriteElementFileHeader(year, elementFile);
    monthly::WriteMonths(year, console, elementFile, comparisonFile);

    for (const std::string* text : {&elementFile.Text(), &comparisonFile.Text()}) {
        ASSERT_GE(text->size(), 2u);
        EXPECT_EQ(text->substr(text->size() - 2), "\r\n");
        EXPECT_EQ(text->find("NaN"), std::string::npos);
        EXPECT_EQ(text->find("Inf"), std::string::npos);
        EXPECT_EQ(text->find('\n'), text->find("\r\n") + 1);
    }
    EXPECT_EQ(CountLines(elementFile.Text()), 197u);
    EXPECT_EQ(CountLines(comparisonFile.Text()), 432u);
    EXPECT_EQ(CountLines(console.Text()), 12u);
    EXPECT_EQ(Fnv1a64(elementFile.Text()), GetParam().ElementDigest) << "the element file changed";
    EXPECT_EQ(Fnv1a64(comparisonFile.Text()), GetParam().ComparisonDigest) << "the comparison file changed";
}

// -32768 and 32767: the ends of the range (January of -32768 reaches back
// into 32767 through the 16-bit year arithmetic); -6220: cycles of up to 16
// instants; 1820: the slowest converging month; 1874: the round limit; 1987,
// 2006, 2024, 2025: standstills; 2082: a start just south of the equator.
INSTANTIATE_TEST_SUITE_P(Years, YearSample,
                         ::testing::Values(
                             // year, .mon digest, .vgl digest
                             SampleYear{-32768, 0x860a1b70bf3e96cdULL, 0x736f6c5a340454bfULL},
                             SampleYear{-32767, 0xf77c8807006dc06aULL, 0xc72d6c1d0de546e3ULL},
                             SampleYear{-20000, 0x081c2e2502bb474eULL, 0xba28308bcd633764ULL},
                             SampleYear{-6220, 0xc6df222e5df05fa7ULL, 0x1d9e5f772dc65ce3ULL},
                             SampleYear{-1, 0x045aa5563ca3e883ULL, 0xf6c66502edc41d08ULL},
                             SampleYear{0, 0xc0bba9def52239e1ULL, 0x80bd0f9d8c3d30f9ULL},
                             SampleYear{1, 0xe66d1902ef5a69c7ULL, 0x16a78553df0a0977ULL},
                             SampleYear{1000, 0x15ac5d3316d16edfULL, 0x0e2037027f634de0ULL},
                             SampleYear{1820, 0xcfb8cbb7cf828e5eULL, 0x6be0190ee2a3e3c1ULL},
                             SampleYear{1874, 0xf47a812f853d8eb6ULL, 0xdd13beada43ef60cULL},
                             SampleYear{1987, 0xa7ae636dd8f9bdf5ULL, 0x3547be3b91cd55ecULL},
                             SampleYear{2006, 0x101000596e14d521ULL, 0x9ce63413886b809aULL},
                             SampleYear{2024, 0x6bba0da6f9099fdeULL, 0x54cbc3a5eecc124dULL},
                             SampleYear{2025, 0xe2399cd8fae15541ULL, 0x8975456e8fb987d9ULL},
                             SampleYear{2082, 0x6e3445d6d5cba3bdULL, 0xc4effe807154928dULL},
                             SampleYear{3000, 0x0d60be170156642aULL, 0x0aa04031e9d4edc5ULL},
                             SampleYear{10000, 0xed9ec66f973e41e3ULL, 0x2a7d04d246930380ULL},
                             SampleYear{32766, 0x465582dd251e6953ULL, 0x9404c360d2c824bbULL},
                             SampleYear{32767, 0x7fe18f00a20dea96ULL, 0xc08e54206511fb3dULL}),
                         [](const ::testing::TestParamInfo<SampleYear>& info) {
                             const int year = info.param.Year;
                             return (year < 0 ? "minus" + std::to_string(-year) : std::to_string(year));
                         });

}  // namespace
