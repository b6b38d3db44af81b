// Write, read, compare: every format gives back the numbers to its digits,
// and RoundToFormat is exactly what a reader of the printed text gets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "elements/ElementSetText.h"
#include "core/Calendar.h"

namespace {

using sgp4::ElementSet;
using elements::TextFormat;

// A fitted Moon set with more digits than any format keeps.
elements::SetRecord FittedMoon()
{
    elements::SetRecord set;
    set.Name = "MOON 2025-01-06 +7d";
    set.CatalogNumber = 99999;
    set.InternationalDesignator = "";
    set.EpochYear = 2025;
    set.EpochDay = 5.737412345678901;
    set.MeanMotionDot = 1.234567890123e-6;
    set.MeanMotionDdot = -2.345678901e-9;
    set.BStar = 3.456789012e-5;
    set.ElementSetNumber = 17;
    set.Inclination = 28.58581234567;
    set.RightAscension = 359.99996;  // rounds to 360: printed as 0
    set.Eccentricity = 0.0549123456;
    set.ArgumentOfPerigee = 16.04221234;
    set.MeanAnomaly = -0.0012345;  // a hair below 0, as the lunar theory can give
    set.MeanMotion = 0.0366009961234;
    set.RevolutionNumber = 12;
    set.Window = elements::PropagationWindow{0.0, 10080.0, 60.0};
    return set;
}

double AngleDifference(double a, double b) { return std::remainder(a - b, 360.0); }

struct Digits {
    TextFormat Format;
    const char* Name;
    double Angle;         // deg, half a unit of the last printed digit
    double Eccentricity;  // half a unit
    double MeanMotion;    // rev/day
    double EpochSeconds;  // s
};

TEST(RoundTrip, EveryFormatKeepsItsDigits)
{
    const Digits formats[] = {
        {TextFormat::TwoLine, "two-line", 0.5e-4, 0.5e-7, 0.5e-8, 0.5e-8 * 86400.0},
        {TextFormat::Amsat, "AMSAT", 0.5e-4, 0.5e-7, 0.5e-8, 0.5e-8 * 86400.0},
        {TextFormat::Omm, "OMM", 0.5e-4, 0.5e-7, 0.5e-8, 0.5e-6},
        {TextFormat::MonthlyElements, "monthly", 0.5e-4, 0.5e-4, 0.5e-12, 0.5e-11 * 86400.0},
    };
    const elements::SetRecord set = FittedMoon();
    for (const Digits& d : formats) {
        SCOPED_TRACE(d.Name);
        std::string printed;
        if (d.Format == TextFormat::TwoLine) printed = elements::WriteTwoLine(set);
        if (d.Format == TextFormat::Amsat) printed = elements::WriteAmsat(set);
        if (d.Format == TextFormat::Omm) printed = elements::WriteOmm({set});
        const elements::SetRecord rounded = elements::RoundToFormat(set, d.Format);
        if (!printed.empty()) {
            const auto read = elements::ReadElementSets(printed, "printed", {});
            ASSERT_EQ(read.Format, d.Format);
            ASSERT_EQ(read.Sets.size(), 1u);
            const elements::SetRecord& back = read.Sets[0];
            // What is measured is what is printed: the reader's numbers, exactly.
            EXPECT_EQ(back.EpochYear, rounded.EpochYear);
            EXPECT_EQ(back.EpochDay, rounded.EpochDay);
            EXPECT_EQ(back.Inclination, rounded.Inclination);
            EXPECT_EQ(back.RightAscension, rounded.RightAscension);
            EXPECT_EQ(back.Eccentricity, rounded.Eccentricity);
            EXPECT_EQ(back.ArgumentOfPerigee, rounded.ArgumentOfPerigee);
            EXPECT_EQ(back.MeanAnomaly, rounded.MeanAnomaly);
            EXPECT_EQ(back.MeanMotion, rounded.MeanMotion);
            EXPECT_EQ(back.MeanMotionDot, rounded.MeanMotionDot);
            EXPECT_EQ(back.MeanMotionDdot, rounded.MeanMotionDdot);
            EXPECT_EQ(back.BStar, rounded.BStar);
            EXPECT_EQ(back.Name, set.Name);
            ASSERT_TRUE(back.Span.has_value());
            EXPECT_EQ(back.Span->Days, 7);
        }
        // Within half a unit of the last digit (a few ulp more for the
        // decimal-to-binary step).
        const double ulp = 1e-12;
        EXPECT_LE(std::fabs(rounded.EpochDay - set.EpochDay) * 86400.0, d.EpochSeconds + ulp);
        EXPECT_LE(std::fabs(AngleDifference(rounded.Inclination, set.Inclination)), d.Angle + ulp);
        EXPECT_LE(std::fabs(AngleDifference(rounded.RightAscension, set.RightAscension)), d.Angle + ulp);
        EXPECT_LE(std::fabs(AngleDifference(rounded.ArgumentOfPerigee, set.ArgumentOfPerigee)), d.Angle + ulp);
        EXPECT_LE(std::fabs(AngleDifference(rounded.MeanAnomaly, set.MeanAnomaly)), d.Angle + ulp);
        EXPECT_LE(std::fabs(rounded.Eccentricity - set.Eccentricity), d.Eccentricity + ulp);
        EXPECT_LE(std::fabs(rounded.MeanMotion - set.MeanMotion), d.MeanMotion + 1e-15);
        // Bookkeeping stays.
        EXPECT_EQ(rounded.Window.has_value(), true);
        EXPECT_EQ(rounded.Name, set.Name);
        // Rounding twice changes nothing.
        const ElementSet twice = elements::RoundToFormat(rounded, d.Format);
        EXPECT_EQ(twice.EpochDay, rounded.EpochDay);
        EXPECT_EQ(twice.MeanAnomaly, rounded.MeanAnomaly);
        EXPECT_EQ(twice.BStar, rounded.BStar);
    }
}

TEST(RoundTrip, WhatEachFormatCarries)
{
    const ElementSet set = FittedMoon();
    const ElementSet tle = elements::RoundToFormat(set, TextFormat::TwoLine);
    EXPECT_EQ(tle.BStar, 0.34568e-4);
    EXPECT_EQ(tle.MeanMotionDdot, -0.23457e-8);
    EXPECT_EQ(tle.MeanMotionDot, 0.00000123);
    EXPECT_EQ(tle.RightAscension, 0.0);
    EXPECT_EQ(tle.MeanAnomaly, 359.9988);
    // AMSAT has no B* and no nddot: a tracker that reads it gets zero.
    const ElementSet amsat = elements::RoundToFormat(set, TextFormat::Amsat);
    EXPECT_EQ(amsat.BStar, 0.0);
    EXPECT_EQ(amsat.MeanMotionDdot, 0.0);
    EXPECT_EQ(amsat.MeanMotionDot, 0.00000123);  // decay rate 1.23e-06, the ndot/2 field's digits
    // OMM keeps the sign of a small negative angle as printed.
    const ElementSet omm = elements::RoundToFormat(set, TextFormat::Omm);
    EXPECT_EQ(omm.MeanAnomaly, -0.0012);
    EXPECT_EQ(omm.BStar, 3.4568e-5);
    // The monthly block: 4-decimal eccentricity, no drag terms, catalogue 99999.
    const ElementSet monthly = elements::RoundToFormat(set, TextFormat::MonthlyElements);
    EXPECT_EQ(monthly.Eccentricity, 0.0549);
    EXPECT_EQ(monthly.BStar, 0.0);
    EXPECT_EQ(monthly.MeanMotion, 0.036600996123);
    EXPECT_EQ(monthly.CatalogNumber, 99999);
}

TEST(RoundTrip, SetsAFormatCannotPrint)
{
    ElementSet set = FittedMoon();
    set.EpochYear = 2023;
    set.EpochDay = 365.9999999999999;  // a monthly block's 11 decimals give day 366 of a 365-day year
    EXPECT_THROW(elements::RoundToFormat(set, TextFormat::MonthlyElements), std::invalid_argument);
    EXPECT_EQ(elements::RoundToFormat(set, TextFormat::TwoLine).EpochYear, 2024);  // the two-line form carries the year
    set = FittedMoon();
    set.Eccentricity = 0.99999996;  // 1.0000000 at 7 decimals
    EXPECT_THROW(elements::RoundToFormat(set, TextFormat::TwoLine), std::invalid_argument);
    EXPECT_THROW(elements::RoundToFormat(set, TextFormat::Omm), std::invalid_argument);
    set = FittedMoon();
    set.Name = "MOON 2025-02-30 +7d";  // claims a span that does not exist
    EXPECT_THROW(elements::WriteOmm({set}), std::invalid_argument);
    set = FittedMoon();
    set.EpochYear = 2147483647;
    EXPECT_THROW(elements::WriteOmm({set}), std::invalid_argument);
    EXPECT_THROW(elements::WriteAmsat(set), std::invalid_argument);
}

TEST(EpochText, CalendarConversions)
{
    struct Case {
        int Year;
        double Day;
        int Month, DayOfMonth;
        long long Microseconds;
    };
    const Case cases[] = {
        {2000, 225.77853128, 8, 12, 67265102592LL},  // 18:41:05.102592
        {2024, 61.0, 3, 1, 0},
        {2023, 365.5, 12, 31, 43200000000LL},
        {2020, 287.2033388, 10, 13, 17568472320LL},
        {2023, 365.9999999999999, 1, 1, 0},  // rounds into 2024
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Day);
        const core::CalendarEpoch epoch = core::EpochToCalendar(c.Year, c.Day);
        EXPECT_EQ(epoch.Month, c.Month);
        EXPECT_EQ(epoch.Day, c.DayOfMonth);
        EXPECT_EQ(epoch.Microseconds, c.Microseconds);
        if (c.Month != 1) {
            // Back to the day of the year to well within a microsecond (1.2e-11 day).
            EXPECT_NEAR(core::CalendarToEpochDay(epoch.Year, epoch.Month, epoch.Day, epoch.Microseconds), c.Day, 1e-11);
        }
    }
    EXPECT_EQ(core::EpochToCalendar(2023, 365.9999999999999).Year, 2024);
    EXPECT_EQ(core::DayOfYear(2024, 12, 31), 366);
    EXPECT_EQ(core::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(core::DaysInMonth(2000, 2), 29);
}

}  // namespace
