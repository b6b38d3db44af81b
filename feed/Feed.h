#pragma once
// The feed that `moonkepler-tle serve` answers from: for an instant and a
// number of hours N, the window of N hours from the whole hour holding the
// instant (as `fit --from THAT_HOUR --span Nh` makes it), its sets fitted
// once and kept (in memory, least recently used first out, and in a cache
// folder when one is given), and the documents served: that one set, in
// every format. A tracker that fetches at any moment thus keeps a set that
// holds for N - 1 hours at least. No HTTP here (feed/Serve.cpp).
//
// Threads: every member of Feed may be called from any number of threads.
// The ephemeris' tables are global: the feed samples the truth under one
// lock of its own, and nothing else in the process may sample the Moon while
// a Feed is in use.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/OnceCache.h"
#include "sgp4/ElementSet.h"
#include "tracking/PointingError.h"
#include "fitting/MoonFit.h"
#include "fitting/Spans.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/Station.h"
#include "tracking/StationCheck.h"

namespace feed {

// The cells that stations share fits in: latitude rows of CellDegrees; each
// row cut into longitude cells of CellDegrees times the largest power of two
// that keeps the cell no wider on the ground than CellDegrees of the equator
// at the row's edge nearer the equator (and that divides the 360 degrees);
// heights in bands of HeightBandM from -500 m. A set fitted for the cell's
// centre holds at every station of the cell as the set fitted for that
// station does, within 10 % or a tenth of the station sets' goal
// (scripts/measure/feed-cell-size; docs/feed.md). The centres are short
// decimals (multiples of 1/16 degree and of 250 m), exact in binary and
// printed exactly: fit --site reads them back to the same doubles.
inline constexpr double CellDegrees = 0.125;
inline constexpr double HeightBandM = 500.0;

struct StationCell {
    std::int64_t Key = -1;       // one number per cell, >= 0
    tracking::Station Centre;    // what the cell's sets are fitted for (fit --site CENTRE)
    double WidthDeg = 0.0;       // the cell's longitude extent
};
// The cell of a station that tracking::CheckStation accepts (longitudes of
// any turn: 240 is -120). Throws std::invalid_argument as CheckStation does.
// Check: 52.2 N 0.1 E 30 m lies in the cell centred at 52.1875, 0.0625, 250
//        (longitude cells of 0.125 deg there; of 0.25 deg from 60 deg on).
StationCell CellOf(const tracking::Station& station);
// "LAT,LON,HEIGHT_M" with at most 9 decimals, trailing zeros dropped
// ("52.1875,0.0625,250"): a cell's centre exactly.
std::string SiteText(const tracking::Station& station);
// One number so: "52.125", "0.25", "250".
std::string DecimalText(double value);

// One span of the schedule and its element set number: its place in its
// year, from 1 (the number `fit YEAR --span N` gives it).
struct ScheduledSpan {
    fitting::FitSpan Span;
    int Number = 0;
    // Fitted on the direction and the range rate (fit --doppler), for the
    // echo's Doppler; else as fit chooses for the span.
    bool Doppler = false;
    // Fitted for a station (fit --site): the centre of its cell.
    std::optional<StationCell> Cell;
};

// The first and last year of the schedule: four-digit years, as the sets'
// names print them.
inline constexpr int FeedFirstYear = 1;
inline constexpr int FeedLastYear = 9999;

// The windows' lengths: 1 to 72 hours; 26 by default, so that a tracker
// that fetches at any moment of an hour keeps a set that holds for the next
// 25 hours (a daily update, a little late, included).
inline constexpr int FeedMaximumHours = 72;
inline constexpr int FeedDefaultHours = 26;

// WindowHolding: the window of `hours` hours (1..FeedMaximumHours) from the
// whole hour (UTC) that holds the instant (UTC Julian Day), element set
// number 1: what `fit --from yyyy-mm-ddThh --span Nh` fits (from 0h and of
// whole days it is named "+Nd", as fit names it).
// Throws std::invalid_argument for hours outside its range or a window
// outside the years 1 to 9999 (or an instant not finite).
// Check: 26 hours at 2025-03-01T13:59 give "MOON 2025-03-01T13 +26h", from
//        JD 2460736.0417 to 2460737.1250; 48 hours at 2025-03-01T00:30
//        "MOON 2025-03-01 +2d".
ScheduledSpan WindowHolding(int hours, double utcJulianDay);
// Whether the window lies inside the years a two-digit epoch year carries
// (1957 to 2056), as fit --from asks of its spans for two-line and AMSAT sets.
bool TwoLineCarries(const ScheduledSpan& window);
// "26-hour" or "2-day", for pages and pictures.
std::string WindowLengthText(int hours);

// One set as served, with its check against the truth over its span.
struct MeasuredSet {
    sgp4::ElementSet Set;
    tracking::SetCheckResult Check;
};

// One span's sets: fitted (or read back from the cache folder) once.
//   Printed  rounded to the digits of the two-line set, which AMSAT and OMM
//            XML print too: what `fit --format tle|amsat|omm` writes
//   Full     full precision: what `fit --format json|csv|kvn` writes
struct SpanSets {
    ScheduledSpan Scheduled;
    MeasuredSet Printed;
    MeasuredSet Full;
    bool FromCacheFolder = false;
    // How the sets were fitted (objective, UT1 - UTC over the window): part of
    // the cache folder's digest, so that sets fitted another way are not read
    // back as these.
    std::string FittedWith;
    // The truth sampled over the window (UT1 - UTC applied): for the
    // pictures and the Moon's rise and set at a station.
    std::vector<tracking::TruthState> States;
};
// The bytes a value holds (its own and what its strings and vectors
// reserve), for the caches' bound.
std::size_t BytesOf(const SpanSets& sets);

// The forms the feed serves.
enum class FeedFormat { ThreeLine, TwoLine, Amsat, Xml, Json, JsonPretty, Csv, Kvn, Svg, Count };
inline constexpr std::size_t FeedFormatCount = static_cast<std::size_t>(FeedFormat::Count);

// The Content-Type of a form.
const char* FeedContentType(FeedFormat format);

// One answer body with its strong validator.
struct FeedDocument {
    bool Available = false;  // false: the form cannot carry the current set (Reason says why)
    std::string Reason;
    std::string Body;
    std::string ETag;  // "\"" 16 hex digits of the body's 64-bit FNV-1a hash "\""
};

// The strong validator of a body: "\"" 16 hex digits of its 64-bit FNV-1a hash "\"".
std::string DocumentETag(const std::string& body);

// The documents for one window: its one set (a form that cannot carry it, a
// two-line epoch in 2057, has none). OMM documents are dated
// (CREATION_DATE) at the window's start, so that the same window always
// gives the same bytes.
// The answers for a station have no picture: it is drawn for each request,
// from the station asked (StationPicture).
struct FeedAnswer {
    std::shared_ptr<const SpanSets> Current;
    std::array<FeedDocument, FeedFormatCount> Documents;
    double StartUtcJulianDay = 0.0;  // the window's
    double EndUtcJulianDay = 0.0;
    const FeedDocument& Document(FeedFormat format) const { return Documents[static_cast<std::size_t>(format)]; }
};
std::size_t BytesOf(const FeedAnswer& answer);

// When the true Moon is up at a station within a window: each rise and set
// (UTC Julian Days, between the hourly samples linearly in elevation), and
// whether it is up at the window's start and end.
struct MoonPass {
    double RiseUtcJulianDay = 0.0;  // the window's start when up there
    double SetUtcJulianDay = 0.0;   // the window's end when still up there
    bool UpAtStart = false;
    bool UpAtEnd = false;
};
std::vector<MoonPass> MoonPasses(const std::vector<tracking::TruthState>& states, const tracking::Station& station);

// 48 MiB: about 2,000 of the answers for a station or 400 geocentric ones
// with their pictures.
inline constexpr std::size_t DefaultMemoryBytes = 48u << 20;

struct FeedOptions {
    int DefaultHours = FeedDefaultHours;  // the window when a request names none: 1..FeedMaximumHours
    long CatalogNumber = 99999;       // 0..99999
    tracking::MoonTheory Moon = tracking::MoonTheory::Elp;  // the truth the sets are fitted to
    std::string CacheFolder;          // empty: memory only
    // Bytes the answers (and the sets they are made from) kept in memory may
    // hold (BytesOf), least recently used out: at least 1 MiB.
    std::size_t MemoryBytes = DefaultMemoryBytes;
    // UT1 - UTC of the truth (fitting::FitOptions::Ut1): this value, or the
    // finals2000A file, read at the start and again for a fit after its
    // modification time changes (sets already made stay as they are).
    double Dut1Seconds = 0.0;
    std::string IersPath;
    // One line (no line end) for the operator's log: the cache folder's
    // writes failing, and working again. Called from any thread; may be empty.
    std::function<void(const std::string&)> Log;
};

// Whether the server may write files in the cache folder: a probe file
// written there as the cache writes (ReplaceFileInFolder) and removed. False
// with the reason ("Permission denied", "File too large") when not.
bool CacheFolderWritable(const std::string& folder, std::string& reason);

struct FeedCounters {
    long Fits = 0;          // spans fitted
    long FolderReads = 0;   // spans read back from the cache folder
    long FolderWriteFailures = 0;
    long AnswersMade = 0;   // answers rendered
    long AnswerHits = 0;    // answers found already made (or being made)
    long Prefetches = 0;    // answers made ahead of need
};

// A window (start hour, length, objective) and a station cell (-1: none):
// the key of the feed's caches.
using WindowCell = std::pair<std::int64_t, std::int64_t>;
struct WindowCellHash {
    std::size_t operator()(const WindowCell& key) const
    {
        return std::hash<std::int64_t>()(key.first * 1000003 ^ key.second);
    }
};
// The feed's caches of values made once, bounded in bytes (core/OnceCache.h;
// BytesOf above gives each value's bytes).
template <class Value>
using OnceCache = core::OnceCache<Value, WindowCell, WindowCellHash>;

// The answers (fits, documents, picture) are made on a few threads of their
// own instead of on the threads of the connections that ask: glibc keeps a
// cache of freed blocks for each thread that allocated them (tcache) and
// hands threads out among its arenas, and with 1,024 connection threads each
// making an answer now and then, memory grew from 29 to 84 MB over 3,200
// distinct days while 64 spans were kept (scripts/feed-memory). A full queue refuses (FitQueueFull), so that a flood
// of distinct instants waits no longer than the queue's length of fits.
class FitQueueFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FitWorkers {
public:
    FitWorkers(std::size_t threads, std::size_t queueBound);
    ~FitWorkers();  // finishes the queued work
    FitWorkers(const FitWorkers&) = delete;
    FitWorkers& operator=(const FitWorkers&) = delete;
    // Runs `work` on a worker and waits for it; its exception is rethrown
    // here. Throws FitQueueFull when queueBound pieces of work wait already.
    void Run(const std::function<void()>& work);

private:
    void Loop();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> queue_;
    std::size_t bound_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class Feed {
public:
    // Throws std::invalid_argument for options out of range. The astro and
    // ephemeris start-ups must have run.
    explicit Feed(FeedOptions options);
    ~Feed();  // waits for a fit made ahead of need
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    // The answer for the instant (UTC Julian Day) and window length (hours,
    // 1..FeedMaximumHours), with a site the one fitted for its cell's centre.
    // With prefetch, the answer for the window from the next hour is made in
    // the background, so that the first request of the next hour finds it
    // ready (not for sites: a flood of stations would fit twice). Throws
    // std::invalid_argument for a window outside the years 1 to 9999 or a
    // station outside tracking::CheckStation's bounds, FitQueueFull when the
    // fits waiting fill their queue, std::runtime_error when a window cannot
    // be fitted.
    std::shared_ptr<const FeedAnswer> AnswerAt(double utcJulianDay, int hours, bool doppler, bool prefetch,
                                               const std::optional<tracking::Station>& site = std::nullopt);

    // The picture `check SET --site STATION --frequency F --plot` draws of
    // the answer's (printed) set over its window from the station (frequency
    // 0: the range rate, no Doppler), drawn on a fit worker: FitQueueFull as
    // AnswerAt.
    std::string StationPicture(const FeedAnswer& answer, const tracking::Station& station, double frequencyMHz);

    FeedCounters Counters() const;
    std::size_t SpansInMemory() { return answers_.Size(); }
    std::size_t BytesInMemory() { return answers_.Bytes(); }
    const FeedOptions& Options() const { return options_; }

private:
    std::shared_ptr<const FeedAnswer> AnswerFor(const ScheduledSpan& span, bool& found);
    std::shared_ptr<const SpanSets> MakeSets(const ScheduledSpan& span);
    fitting::SpanTruth SampleTruth(const ScheduledSpan& span) const;
    bool ReadFromFolder(const ScheduledSpan& span, SpanSets& sets);
    void WriteToFolder(const SpanSets& sets);
    std::string FolderName(const ScheduledSpan& span, const char* extension) const;
    void PrefetchLoop();
    // UT1 - UTC for the next fit: the file read again when it changed (a
    // file that cannot be read then keeps the table read last).
    std::shared_ptr<const tracking::Ut1MinusUtc> CurrentUt1();

    FeedOptions options_;
    std::mutex ut1Mutex_;
    std::shared_ptr<const tracking::Ut1MinusUtc> ut1_;
    std::filesystem::file_time_type ut1Time_{};
    FitWorkers fitWorkers_;
    OnceCache<FeedAnswer> answers_;

    struct AtomicCounters {
        std::atomic<long> Fits{0}, FolderReads{0}, FolderWriteFailures{0}, AnswersMade{0}, AnswerHits{0},
            Prefetches{0};
    } counters_;

    std::mutex folderLogMutex_;
    long folderFailuresInARow_ = 0;  // under folderLogMutex_

    std::mutex prefetchMutex_;
    std::condition_variable prefetchWake_;
    std::deque<ScheduledSpan> prefetchQueue_;
    bool stopping_ = false;
    std::thread prefetchThread_;
};

}  // namespace feed
