// The spans of a fit: calendar months or fixed-length spans that cover the
// period without gaps, the last one ending with the period; spans of hours
// from any whole hour, the last cut at the run's end; the set names; the
// command-line span argument.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Calendar.h"
#include "fitting/Spans.h"

namespace {

using fitting::FitSpan;
using fitting::MakeSpans;

// Feeds periods, runs, names and command-line text to the span functions and compares the results
// with tables of expected values. A span carries both its Julian day window and the calendar
// fields its name is made from, and the tests hold the two together: the window must follow from
// the fields. Neighbouring spans must meet, and only the end of the period or run may shorten one.
// Bad input must throw std::invalid_argument with a text that tells which field or limit was
// broken.
struct PeriodCase {
    int Year, Month, Days;
    std::size_t Count;
    double FirstJulianDay, EndJulianDay;  // 0h UTC of the first day and of the day after the period
    const char* LastName;
};

TEST(FittingSpans, CoverThePeriodWithoutGapsAndEndWithIt)
{
    // Month 0 takes the whole year and Days 0 cuts by calendar month. With 7 days, 52 spans cover
    // 364 days, so the 53rd has 1 day in 2025 and 2 in the leap year 2024. A length of 31 in April
    // gives one span cut to 30 days.
    const PeriodCase cases[] = {
        {2025, 0, 0, 12, 2460676.5, 2461041.5, "MOON 2025-12-01 +31d"},
        {2025, 0, 7, 53, 2460676.5, 2461041.5, "MOON 2025-12-31 +1d"},
        {2025, 0, 1, 365, 2460676.5, 2461041.5, "MOON 2025-12-31 +1d"},
        {2025, 0, 31, 12, 2460676.5, 2461041.5, "MOON 2025-12-08 +24d"},  // 11 x 31 + 24
        {2024, 0, 7, 53, 2460310.5, 2460676.5, "MOON 2024-12-30 +2d"},  // leap year: 366 days
        {2024, 2, 0, 1, 2460341.5, 2460370.5, "MOON 2024-02-01 +29d"},
        {2025, 2, 10, 3, 2460707.5, 2460735.5, "MOON 2025-02-21 +8d"},
        {2025, 3, 31, 1, 2460735.5, 2460766.5, "MOON 2025-03-01 +31d"},
        {2025, 4, 31, 1, 2460766.5, 2460796.5, "MOON 2025-04-01 +30d"},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Year) + " month " + std::to_string(c.Month) + " days " + std::to_string(c.Days));
        const std::vector<FitSpan> spans = MakeSpans(c.Year, c.Month, c.Days);
        ASSERT_EQ(spans.size(), c.Count);
        // Exact comparison is sound here: midnights are whole numbers plus one half, which a
        // double holds without rounding.
        EXPECT_EQ(spans.front().FromUtcJulianDay, c.FirstJulianDay);
        EXPECT_EQ(spans.back().ToUtcJulianDay, c.EndJulianDay);
        EXPECT_EQ(fitting::SpanName(spans.back().Span), c.LastName);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const FitSpan& span = spans[i];
            EXPECT_EQ(span.ToUtcJulianDay - span.FromUtcJulianDay, span.Span.Days);
            EXPECT_EQ(span.FromUtcJulianDay,
                      core::JulianDayAt0h(span.Span.Year, span.Span.Month, span.Span.Day));
            if (i > 0) {
                EXPECT_EQ(span.FromUtcJulianDay, spans[i - 1].ToUtcJulianDay) << "gap before span " << i;
            }
            // The last span is left out because it may be cut short by the end of the period.
            if (c.Days != 0 && i + 1 < spans.size()) {
                EXPECT_EQ(span.Span.Days, c.Days);
            }
            if (c.Days == 0) {
                EXPECT_EQ(span.Span.Day, 1);
            }
        }
    }
}

TEST(FittingSpans, NamesGiveFirstDayAndLengthInAtMost24Characters)
{
    // Four values are enough for a span of whole days; the hour fields that follow them keep their
    // defaults.
    const struct {
        core::NamedSpan Span;
        const char* Name;
    } cases[] = {
        {{2025, 1, 1, 31}, "MOON 2025-01-01 +31d"},
        {{2025, 12, 31, 1}, "MOON 2025-12-31 +1d"},
        {{1957, 10, 4, 7}, "MOON 1957-10-04 +7d"},
        {{9999, 12, 31, 366}, "MOON 9999-12-31 +366d"},  // the longest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = fitting::SpanName(c.Span);
        EXPECT_EQ(name, c.Name);
        EXPECT_LE(name.size(), 24u);
    }
}

TEST(FittingSpans, BadPeriodOrLengthIsRejectedNamingTheField)
{
    const struct {
        int Year, Month, Days;
        const char* Field;
    } cases[] = {
        {2025, 0, 32, "span days"}, {2025, 0, -1, "span days"}, {2025, 13, 0, "month"},
        {2025, -1, 0, "month"},     {0, 0, 0, "year"},          {10000, 1, 7, "year"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        // Three ways to fail: no exception, an exception of another type, which leaves this
        // handler and fails the test, or a text that does not begin with the field.
        try {
            MakeSpans(c.Year, c.Month, c.Days);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            // Searching backwards from position 0 can match only at the start, so the field must
            // open the message and not merely occur in it.
            EXPECT_EQ(std::string(error.what()).rfind(c.Field, 0), 0u) << error.what();
        }
    }
    EXPECT_THROW(fitting::SpanFromDays(2025, 2, 29, 1), std::invalid_argument);  // no 29 February in 2025
    EXPECT_THROW(fitting::SpanFromDays(2025, 1, 1, 0), std::invalid_argument);
}

TEST(FittingSpans, SpanArgumentIsMonthOrOneHourToThirtyOneDays)
{
    // A bare number or one with "d" counts days, "h" counts hours, and the result is in hours:
    // "07" gives 7 x 24 = 168. Leading zeros are accepted. Both units stop at the same length, 31
    // days or 744 hours.
    const struct {
        const char* Text;
        int Hours;  // 0: calendar months
    } good[] = {
        {"month", 0}, {"1", 24}, {"07", 168}, {"7", 168}, {"7d", 168}, {"31", 744}, {"31d", 744},
        {"12h", 12},  {"1h", 1}, {"744h", 744}, {"24h", 24}, {"001h", 1},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(fitting::ParseSpanLength(c.Text), c.Hours);
    }
    // Nothing is trimmed or folded: blanks, signs, capitals and fractions are refused, as is a
    // unit without a number or with anything after it.
    for (const char* bad : {"0", "32", "", "0h", "0d", "32d", "745h", "1.5d", "1.5", "d", "h", "h7", "7D", "7H",
                            "-7", "+7", " 7", "7 ", "100", "Month", "7dh", "1000h", "7w"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(fitting::ParseSpanLength(bad), std::invalid_argument);
    }
}

TEST(FittingSpans, HourSpansAreNamedByTheirFirstHourInAtMost24Characters)
{
    // Days is 0 for a span counted in hours; the last two values are the first hour and the
    // length. The longest name here fills all 24 characters, so the format has no room to grow.
    const struct {
        core::NamedSpan Span;
        const char* Name;
    } cases[] = {
        {{2025, 3, 1, 0, 12, 12}, "MOON 2025-03-01T12 +12h"},
        {{2025, 3, 2, 0, 0, 12}, "MOON 2025-03-02T00 +12h"},  // from 0h, but no whole day
        {{2025, 3, 1, 0, 23, 1}, "MOON 2025-03-01T23 +1h"},
        {{9999, 12, 31, 0, 23, 744}, "MOON 9999-12-31T23 +744h"},  // the longest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = fitting::SpanName(c.Span);
        EXPECT_EQ(name, c.Name);
        EXPECT_LE(name.size(), 24u);
    }
}

// Start and end are UTC Julian days; without an end the run is a single span. Hours 0 asks for
// calendar months. Names lists the expected spans in order, so its size is also the expected
// count.
struct RunCase {
    const char* What;
    double From;
    std::optional<double> To;
    int Hours;
    std::vector<const char*> Names;
};

TEST(FittingSpans, SpansFromAnHourRunUntilTheEndAndTheLastIsCutThere)
{
    const double march1 = 2460735.5;  // 2025-03-01 0h UTC
    // The form of the name follows the span itself, not the requested length. In the run of 24 h
    // spans over 2.5 days, two spans are whole days from 0h and get "+1d", while the remaining
    // half day becomes "T00 +12h". A day from 22h is no calendar day and stays "+24h".
    const RunCase cases[] = {
        {"12 h from noon", march1 + 0.5, march1 + 2.0, 12,
         {"MOON 2025-03-01T12 +12h", "MOON 2025-03-02T00 +12h", "MOON 2025-03-02T12 +12h"}},
        {"one span without an end", march1 + 0.5, std::nullopt, 12, {"MOON 2025-03-01T12 +12h"}},
        {"whole days from 0h keep their day names", march1, march1 + 2.5, 24,
         {"MOON 2025-03-01 +1d", "MOON 2025-03-02 +1d", "MOON 2025-03-03T00 +12h"}},
        {"a day from 22h crosses midnight", march1 + 22.0 / 24.0, std::nullopt, 24, {"MOON 2025-03-01T22 +24h"}},
        {"a year's end", 2461041.5 - 1.0 / 24.0, 2461041.5 + 1.0 / 24.0, 1,
         {"MOON 2025-12-31T23 +1h", "MOON 2026-01-01T00 +1h"}},
        {"calendar months cut at the end", march1, march1 + 31.0 + 30.0 + 0.25, 0,
         {"MOON 2025-03-01 +31d", "MOON 2025-04-01 +30d", "MOON 2025-05-01T00 +6h"}},
        {"one calendar month", 2460707.5, std::nullopt, 0, {"MOON 2025-02-01 +28d"}},
        {"an end within the first span", march1, march1 + 0.125, 168, {"MOON 2025-03-01T00 +3h"}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<FitSpan> spans = fitting::MakeSpansFrom(c.From, c.To, c.Hours);
        ASSERT_EQ(spans.size(), c.Names.size());
        EXPECT_EQ(spans.front().FromUtcJulianDay, c.From);
        if (c.To) {
            // The last end is a start plus a length, so it can round differently from the
            // requested end. Doubles near this date lie about 4.7e-10 day apart; 1e-9 day allows
            // two such steps, under 0.1 ms.
            EXPECT_NEAR(spans.back().ToUtcJulianDay, *c.To, 1e-9);
        }
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const FitSpan& span = spans[i];
            EXPECT_EQ(fitting::SpanName(span.Span), c.Names[i]);
            // The window a check takes from the name is the fit's, to the bit.
            EXPECT_EQ(span.FromUtcJulianDay, core::JulianDayAt0h(span.Span.Year, span.Span.Month, span.Span.Day) +
                                                 core::SpanStartDays(span.Span));
            // The end is recomputed from the name's fields in the same order of additions, which
            // is why exact equality can be asked for.
            EXPECT_EQ(span.ToUtcJulianDay, span.FromUtcJulianDay + core::SpanLengthDays(span.Span));
            if (i > 0) {
                // Each start is computed from its own date and hour and not carried over from the
                // previous end, so neighbours may differ by rounding.
                EXPECT_NEAR(span.FromUtcJulianDay, spans[i - 1].ToUtcJulianDay, 1e-9) << "gap before " << i;
            }
        }
    }
}

TEST(FittingSpans, ADaySpanFromMidnightIsTheYearFitsSpan)
{
    const FitSpan fromHour = fitting::MakeSpansFrom(2460735.5, std::nullopt, 24).at(0);
    const FitSpan ofMonth = MakeSpans(2025, 3, 1).at(0);
    EXPECT_EQ(fromHour.FromUtcJulianDay, ofMonth.FromUtcJulianDay);
    EXPECT_EQ(fromHour.ToUtcJulianDay, ofMonth.ToUtcJulianDay);
    EXPECT_EQ(fitting::SpanName(fromHour.Span), fitting::SpanName(ofMonth.Span));
    // The 24 hours are stored as one day with no hours; kept as hours, the span would not match
    // the one from MakeSpans.
    EXPECT_EQ(fromHour.Span.Days, 1);
    EXPECT_EQ(fromHour.Span.Hours, 0);
}

TEST(FittingSpans, BadRunsAreRefusedNamingTheFieldOrLimit)
{
    const double march1 = 2460735.5;
    // Several rows sit just past a limit: 10000 one-hour spans against 9999, 745 hours against
    // 744, and two hours from 23h on the last day of 9999. The 834 years hold about 10008 calendar
    // months. An offset of 0.01 day is 14.4 minutes, so it falls on no whole hour.
    const struct {
        const char* What;
        double From;
        std::optional<double> To;
        int Hours;
        const char* Reason;
    } cases[] = {
        {"start off the hour", march1 + 0.01, std::nullopt, 1, "from:"},
        {"end off the hour", march1, march1 + 0.01, 1, "to:"},
        {"end at the start", march1, march1, 1, "does not lie after"},
        {"end before the start", march1, march1 - 1.0, 1, "does not lie after"},
        {"months not from a first", march1 + 1.0, std::nullopt, 0, "no first day of a month"},
        {"months not from 0h", march1 + 0.5, std::nullopt, 0, "no first day of a month"},
        {"too many spans", march1, march1 + 10000.0 / 24.0, 1, "limit of 9999 spans"},
        {"too many months", 1721425.5, 1721425.5 + 834.0 * 365.25, 0, "limit of 9999 spans"},
        {"before year 1", 1721425.5 - 1.0, std::nullopt, 24, "from:"},
        {"end after 9999", 5373484.5 - 1.0 / 24.0, std::nullopt, 2, "ends after 9999"},
        {"span too long", march1, std::nullopt, 745, "span hours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            fitting::MakeSpansFrom(c.From, c.To, c.Hours);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            // Here the reason may stand anywhere in the message, unlike the check of bad periods,
            // which wants the field first.
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
    }
    // The limit itself is taken: 9999 spans of one hour.
    EXPECT_EQ(fitting::MakeSpansFrom(march1, march1 + 9999.0 / 24.0, 1).size(), fitting::MaximumSpans);
}

TEST(FittingSpans, HoursOfJulianDays)
{
    // Hours are counted from the midnight half a day before Julian day 0: (2460735.5 + 0.5) x 24 =
    // 59057664, and noon of the same day is 12 more.
    EXPECT_EQ(fitting::HourOfJulianDay(2460735.5), 59057664);
    EXPECT_EQ(fitting::HourOfJulianDay(2460736.0), 59057676);
    EXPECT_EQ(fitting::HourText(59057676), "2025-03-01T12");
    EXPECT_EQ(fitting::HourOfJulianDay(2460735.5 + 0.0005 / 86400.0), 59057664);  // within a millisecond
    EXPECT_FALSE(fitting::HourOfJulianDay(2460735.5 + 1.0 / 1440.0));              // a minute off
    EXPECT_TRUE(fitting::HourOfJulianDay(1721425.5));                              // 0001-01-01 0h
    EXPECT_FALSE(fitting::HourOfJulianDay(1721425.5 - 1.0 / 24.0));
    // The upper bound is itself accepted because a span's end is exclusive: a span whose last hour
    // is 9999-12-31T23 ends exactly here.
    EXPECT_TRUE(fitting::HourOfJulianDay(5373484.5));  // 10000-01-01 0h, the end of 9999
    EXPECT_FALSE(fitting::HourOfJulianDay(5373484.5 + 1.0 / 24.0));
    EXPECT_EQ(fitting::HourText(*fitting::HourOfJulianDay(1721425.5)), "0001-01-01T00");
    EXPECT_EQ(fitting::HourText(*fitting::HourOfJulianDay(5373484.5) - 1), "9999-12-31T23");
}

}  // namespace
