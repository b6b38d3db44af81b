// moonkepler-tle's subcommands in the process: the fixed-point formatting of
// propagate's lines against printf, and a fit whose span fails.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "tle/Subcommands.h"
#include "io/Error.h"
#include "io/TextSink.h"
#include "tle/TleOutput.h"

namespace {

std::string Printf(double value, int width, int decimals)
{
    char text[512];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    return text;
}

// Byte for byte what printf writes, for the two layouts propagate uses and
// others of no, few and six decimals:
// values of every size and sign, -0.0, values just below and above the
// rounding of the last decimal, exact binary ties (x.5 in the last place),
// negative values that round to zero, the carry into the integer part, the
// values where the integer product gives way to std::to_chars (2^52 scaled),
// and numbers wider than the field.
TEST(TleFormatting, FixedTextIsPrintfsByteForByte)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5e-8,
                                  -0.5e-8,
                                  1.5e-8,
                                  2.5e-8,
                                  0.125,
                                  -0.125,
                                  0.000000005,
                                  0.0000000125,
                                  0.0000000025,
                                  123456789.123456789,
                                  -6524.83404590,
                                  -1e-10,
                                  -4.9e-9,
                                  9.9999999999,
                                  -99999.999999996,
                                  std::ldexp(1.0, 52) / 1e8,
                                  std::nextafter(std::ldexp(1.0, 52) / 1e8, 0.0),
                                  std::ldexp(1.0, 52) / 1e9,
                                  1e15,
                                  -1e15,
                                  1e300,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max()};
    // Exact binary ties at 8 and 9 decimals: k / 2^n halfway between two
    // printed values (the decimal expansion ends in 5 exactly).
    for (int k = -64; k <= 64; ++k) values.push_back(k / 256.0 * 1e-6 + k * 0.5e-8);
    for (int k = 1; k < 2000; k += 7) values.push_back(std::ldexp(static_cast<double>(k), -30));
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 20);
    for (int i = 0; i < 200000; ++i) values.push_back(std::ldexp(mantissa(random), exponent(random)));
    for (int i = 0; i < 20000; ++i) {
        // Near a rounding boundary of the last decimal.
        const double boundary = (std::floor(mantissa(random) * 1e6) + 0.5) * 1e-8;
        values.push_back(std::nextafter(boundary, 1.0));
        values.push_back(std::nextafter(boundary, -1.0));
        values.push_back(boundary);
    }
    std::size_t differ = 0;
    for (const double value : values) {
        for (const auto& [width, decimals] :
             {std::pair{16, 8}, std::pair{12, 9}, std::pair{0, 0}, std::pair{8, 3}, std::pair{0, 6}}) {
            std::string text;
            tle::AppendFixed(text, value, width, decimals);
            if (text != Printf(value, width, decimals) && ++differ <= 10) {
                ADD_FAILURE() << value << ": " << text << " instead of " << Printf(value, width, decimals);
            }
        }
    }
    EXPECT_EQ(differ, 0u);

    std::string line;
    const double position[3] = {-2715.28237486, -6619.26436889, -0.01341443};
    const double velocity[3] = {-1.008811134, 0.422323037, 7.385892286};
    tle::AppendStateLine(line, 360.0, position, velocity);
    char expected[200];
    std::snprintf(expected, sizeof expected, " %16.8f %16.8f %16.8f %16.8f %12.9f %12.9f %12.9f\n", 360.0, position[0],
                  position[1], position[2], velocity[0], velocity[1], velocity[2]);
    EXPECT_EQ(line, expected);
}

// A span that cannot be fitted fails the whole fit with status 3 and one
// line; no set is printed, neither the others nor one that stands for
// nothing. A format that cannot print a span's set is such a failure too,
// not a bad argument.
TEST(TleFit, ASpanThatFailsFailsTheFitWithStatus3)
{
    using Fitter = decltype(tle::FitRequest::Fitter);
    const Fitter noEllipse = [](const std::vector<fitting::FitSpan>&, const fitting::FitOptions&,
                                const tracking::MoonTruthSource&)
        -> std::vector<fitting::FittedSet> {
        throw std::runtime_error("MOON 2025-03-08 +7d: the Moon's state at the epoch is no ellipse");
    };
    const Fitter cannotPrint = [](const std::vector<fitting::FitSpan>&, const fitting::FitOptions&,
                                  const tracking::MoonTruthSource&)
        -> std::vector<fitting::FittedSet> { throw std::invalid_argument("epoch year 2057 has no two-digit form"); };
    const Fitter missing = [](const std::vector<fitting::FitSpan>& spans, const fitting::FitOptions& options,
                              const tracking::MoonTruthSource& truth) {
        std::vector<fitting::FittedSet> sets = fitting::FitSets(spans, options, truth);
        sets.pop_back();
        return sets;
    };
    astro::InitAstroConstants();
    ephemeris::InitEphemeris();
    for (const Fitter& fitter : {noEllipse, cannotPrint, missing}) {
        tle::FitRequest options;
        options.Year = 2025;
        options.Month = 3;
        options.SpanHours = 7 * 24;
        options.Fitter = fitter;
        io::StringSink output, errors;
        // The error of category PropagationFailed, which moonkepler-tle's
        // handler ends with status 3 and its line.
        try {
            tle::RunFit(options, output, errors);
            ADD_FAILURE() << "no error";
        } catch (const io::Error& error) {
            EXPECT_EQ(error.Category(), io::ErrorCategory::PropagationFailed);
            EXPECT_EQ(std::string(error.what()).rfind("fit: ", 0), 0u) << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
        }
        EXPECT_EQ(output.Text(), "");
        EXPECT_EQ(errors.Text(), "");
    }
}

// The line of a set that stops carries its minute in full, however large
// (a fixed buffer of 40 bytes once cut 1e300 to 39 digits).
TEST(TleFormatting, StopMessageCarriesTheWholeMinute)
{
    elements::SetRecord set;
    set.Name = "S";
    set.SourceLine = 3;
    for (const double minutes : {-1440.5, 1e9, 1e300}) {
        const std::string message = tle::StopMessage("f.tle", set, minutes, 1);
        EXPECT_NE(message.find(" stops at minute " + Printf(minutes, 0, 8) + ": error 1, "), std::string::npos)
            << message;
        EXPECT_EQ(message.rfind("moonkepler-tle: f.tle:3: set S", 0), 0u) << message;
    }
}

}  // namespace
