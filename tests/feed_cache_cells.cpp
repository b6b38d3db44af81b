// The feed's memory and its station cells: the cache of answers bounded in bytes (least recently used out, never
// the one just made, a failed making not kept), and the cells stations share a fit in.
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "feed/Feed.h"

namespace feed {

// A value that holds what its text holds.
struct Blob {
    std::string Text;
};
std::size_t BytesOf(const Blob& blob) { return blob.Text.size(); }

}  // namespace feed

namespace {

using feed::Blob;
using Cache = feed::OnceCache<Blob>;
constexpr std::size_t Entry = Cache::EntryBytes;

std::shared_ptr<const Blob> Made(std::size_t bytes) { return std::make_shared<Blob>(Blob{std::string(bytes, 'x')}); }

TEST(FeedCache, KeepsTheValuesUsedLastWithinItsBytes)
{
    Cache cache(3 * (1000 + Entry));
    bool found = false;
    int makings = 0;
    auto get = [&](std::int64_t window, std::int64_t cell, std::size_t bytes) {
        return cache.Get({window, cell}, [&] { ++makings; return Made(bytes); }, found);
    };
    get(1, -1, 1000);
    get(1, 7, 1000);  // the same window for a station: another key
    get(2, -1, 1000);
    EXPECT_EQ(makings, 3);
    EXPECT_EQ(cache.Bytes(), 3 * (1000 + Entry));
    get(1, -1, 1000);  // used again: now the last to leave
    EXPECT_TRUE(found);
    get(3, -1, 1000);  // over the bound: (1, 7) leaves, the least recently used
    EXPECT_EQ(cache.Size(), 3u);
    get(1, 7, 1000);
    EXPECT_FALSE(found);
    get(1, -1, 1000);
    EXPECT_TRUE(found);
    EXPECT_LE(cache.Bytes(), 3 * (1000 + Entry));
    // A value larger than the bound is kept alone, until the next.
    get(9, -1, 10000);
    EXPECT_EQ(cache.Size(), 1u);
    get(10, -1, 10);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.Bytes(), 10 + Entry);
}

TEST(FeedCache, AFailedMakingIsNotKept)
{
    Cache cache(1 << 20);
    bool found = false;
    EXPECT_THROW(cache.Get({1, -1}, []() -> std::shared_ptr<const Blob> { throw std::runtime_error("no fit"); }, found),
                 std::runtime_error);
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(cache.Get({1, -1}, [] { return Made(5); }, found)->Text, "xxxxx");
    EXPECT_FALSE(found);
}

TEST(FeedCells, StationsLieInTheCellWhoseCentreTheSetsAreFittedFor)
{
    struct Case {
        tracking::Station Station;
        tracking::Station Centre;
        double WidthDeg;
    };
    const Case cases[] = {
        {{52.2, 0.1, 30.0}, {52.1875, 0.0625, 250.0}, 0.125},
        {{52.2, -359.9, 30.0}, {52.1875, 0.0625, 250.0}, 0.125},  // a turn further west
        {{-77.8, 166.7, 0.0}, {-77.8125, 166.75, 250.0}, 0.5},
        {{19.8, -155.5, 4200.0}, {19.8125, -155.4375, 4250.0}, 0.125},
        {{64.1, 338.1, 50.0}, {64.0625, -21.875, 250.0}, 0.25},
        {{90.0, 0.0, 10000.0}, {89.9375, 0.0, 9750.0}, 8.0},  // the pole and the highest band
        {{-90.0, -180.0, -500.0}, {-89.9375, -176.0, -250.0}, 8.0},
        {{0.0, 180.0, 0.0}, {0.0625, -179.9375, 250.0}, 0.125},  // 180 E is -180
    };
    for (const Case& c : cases) {
        const feed::StationCell cell = feed::CellOf(c.Station);
        SCOPED_TRACE(feed::SiteText(c.Station));
        EXPECT_EQ(cell.Centre.LatitudeDeg, c.Centre.LatitudeDeg);
        EXPECT_EQ(cell.Centre.LongitudeDeg, c.Centre.LongitudeDeg);
        EXPECT_EQ(cell.Centre.HeightM, c.Centre.HeightM);
        EXPECT_EQ(cell.WidthDeg, c.WidthDeg);
        // No wider on the ground than the rows are high, at the edge nearer the equator.
        const double equatorward = std::fabs(c.Centre.LatitudeDeg) - feed::CellDegrees / 2.0;
        if (cell.WidthDeg < 8.0) {
            EXPECT_LE(cell.WidthDeg * std::cos(equatorward * M_PI / 180.0), feed::CellDegrees + 1e-12);
        }
        EXPECT_EQ(feed::CellOf(cell.Centre).Key, cell.Key);
    }
    EXPECT_EQ(feed::SiteText({52.1875, 0.0625, 250.0}), "52.1875,0.0625,250");
    EXPECT_EQ(feed::SiteText({-0.0, -21.875, -250.0}), "0,-21.875,-250");
    EXPECT_NE(feed::CellOf({52.2, 0.1, 30.0}).Key, feed::CellOf({52.2, 0.1, 530.0}).Key);
    EXPECT_THROW(feed::CellOf({91.0, 0.0, 0.0}), std::invalid_argument);
}

}  // namespace
