// The spans of a fit: calendar months or fixed-length spans that cover the
// period without gaps, the last one ending with the period; the set names;
// the command-line span argument.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/Calendar.h"
#include "fitting/Spans.h"

namespace {

using fitting::FitSpan;
using fitting::MakeSpans;

struct PeriodCase {
    int Year, Month, Days;
    std::size_t Count;
    double FirstJulianDay, EndJulianDay;  // 0h UTC of the first day and of the day after the period
    const char* LastName;
};

TEST(FittingSpans, CoverThePeriodWithoutGapsAndEndWithIt)
{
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
        EXPECT_EQ(spans.front().FromUtcJulianDay, c.FirstJulianDay);
        EXPECT_EQ(spans.back().ToUtcJulianDay, c.EndJulianDay);
        EXPECT_EQ(fitting::SpanName(spans.back().Span), c.LastName);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const FitSpan& span = spans[i];
            EXPECT_EQ(span.ToUtcJulianDay - span.FromUtcJulianDay, span.Span.Days);
            EXPECT_EQ(span.FromUtcJulianDay,
                      sgp4::JulianDayAt0h(span.Span.Year, span.Span.Month, span.Span.Day));
            if (i > 0) {
                EXPECT_EQ(span.FromUtcJulianDay, spans[i - 1].ToUtcJulianDay) << "gap before span " << i;
            }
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
    const struct {
        sgp4::NamedSpan Span;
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
        try {
            MakeSpans(c.Year, c.Month, c.Days);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.Field, 0), 0u) << error.what();
        }
    }
    EXPECT_THROW(fitting::SpanFromDays(2025, 2, 29, 1), std::invalid_argument);  // no 29 February in 2025
    EXPECT_THROW(fitting::SpanFromDays(2025, 1, 1, 0), std::invalid_argument);
}

TEST(FittingSpans, SpanArgumentIsMonthOrOneToThirtyOneDays)
{
    EXPECT_EQ(fitting::ParseSpanArgument("month"), 0);
    EXPECT_EQ(fitting::ParseSpanArgument("1"), 1);
    EXPECT_EQ(fitting::ParseSpanArgument("07"), 7);
    EXPECT_EQ(fitting::ParseSpanArgument("31"), 31);
    for (const char* bad : {"0", "32", "", "7d", "-7", "+7", " 7", "100", "Month"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(fitting::ParseSpanArgument(bad), std::invalid_argument);
    }
}

}  // namespace
