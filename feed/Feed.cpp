#include "feed/Feed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "elements/ElementSetText.h"
#include "core/Calendar.h"
#include "core/Units.h"
#include "plot/ErrorPlot.h"
#include "fitting/MoonFit.h"
#include "io/RuntimeError.h"
#include "io/TextSink.h"
#include "tle/TleOutput.h"

namespace feed {

namespace {

// As fit samples: every hour, every half hour for spans under two hours.
double SampleStepMinutes(const ScheduledSpan& span)
{
    return (span.Span.ToUtcJulianDay - span.Span.FromUtcJulianDay) * 24.0 < 1.5 ? 30.0 : 60.0;
}

// 64-bit FNV-1a of the body: a strong validator (any changed byte changes it
// but by chance 2^-64), not a defence against crafted collisions, which the
// feed's own bodies need none of.
std::string Fnv1a64(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string ETagOf(const std::string& body) { return "\"" + Fnv1a64(body) + "\""; }

// The largest cache file read back: a set is a few hundred bytes.
constexpr std::size_t MaximumCacheFile = 64 * 1024;

// The bytes of a regular file of the cache folder, or false: a link is not
// followed (O_NOFOLLOW), a pipe or device is not waited on (O_NONBLOCK) nor
// read, a file beyond MaximumCacheFile not taken.
bool ReadCacheFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool good = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                static_cast<std::size_t>(st.st_size) <= MaximumCacheFile;
    bytes.clear();
    char buffer[8192];
    while (good) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) good = false;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        good = bytes.size() <= MaximumCacheFile;
    }
    ::close(fd);
    return good;
}

// The third file of a cached span: the digest of the other two, written
// last, so that a file damaged or edited after the fit (still a valid set)
// is told from what the fit wrote. A check against damage, not against
// someone who may write the folder: such a one can write the digest too.
std::string CacheDigest(const std::string& sets, const std::string& json, const std::string& fittedWith)
{
    return "fnv1a-64 " + Fnv1a64(sets) + " " + Fnv1a64(json) + "\n" + fittedWith + "\n";
}

// What a window's sets are fitted on, as fit chooses it: --doppler, else by
// the span's length (fitting::StationObjective).
fitting::FitObjective ObjectiveOf(const ScheduledSpan& span)
{
    return span.Doppler ? fitting::FitObjective::DirectionAndRangeRate : fitting::StationObjective(span.Span);
}

// What the fit of a window took, besides the window: the objective and
// UT1 - UTC over the window.
std::string FittedWith(const ScheduledSpan& span, const tracking::Ut1MinusUtc& ut1)
{
    return std::string("fitted on ") + fitting::FitObjectiveText(ObjectiveOf(span)) + ", " +
           ut1.Text(span.Span.FromUtcJulianDay, span.Span.ToUtcJulianDay);
}

std::string ErrorReason(const std::exception& error)
{
    if (const auto* runtime = dynamic_cast<const io::RuntimeError*>(&error))
        return runtime->Location + ": " + std::strerror(runtime->Code);
    return error.what();
}

OnceCache<FeedAnswer>::Key KeyOf(const ScheduledSpan& span)
{
    // Windows start at whole hours UTC and last 1 to 72 hours: the start
    // hour, the length and the objective key one; the cell the station.
    const long long start = std::llround((span.Span.FromUtcJulianDay + 0.5) * 24.0);
    const long long end = std::llround((span.Span.ToUtcJulianDay + 0.5) * 24.0);
    return {static_cast<std::int64_t>((start * 128 + (end - start)) * 2 + (span.Doppler ? 1 : 0)),
            span.Cell ? span.Cell->Key : -1};
}

std::size_t BytesOf(const std::string& text) { return text.capacity() + 1; }

std::size_t BytesOf(const MeasuredSet& set)
{
    return BytesOf(set.Set.Name) + set.Check.Rows.capacity() * sizeof(tracking::SetCheckRow);
}

// A form of the set, or nothing, with the writer's reason.
template <class Write>
FeedDocument DocumentOf(const std::vector<sgp4::ElementSet>& sets, Write&& write)
{
    FeedDocument document;
    try {
        document.Body = write(sets);
    } catch (const std::invalid_argument& error) {
        document.Reason = error.what();
        return document;
    }
    document.Available = true;
    document.ETag = ETagOf(document.Body);
    return document;
}

}  // namespace

StationCell CellOf(const tracking::Station& station)
{
    tracking::CheckStation(station);
    const long rows = std::lround(180.0 / CellDegrees);
    const long row = std::min(rows - 1, std::max(0L, static_cast<long>(std::floor((station.LatitudeDeg + 90.0) / CellDegrees))));
    const double low = -90.0 + static_cast<double>(row) * CellDegrees;
    const double high = low + CellDegrees;
    const double equatorward = low < 0.0 && 0.0 < high ? 0.0 : std::min(std::fabs(low), std::fabs(high));
    const long columns = std::lround(360.0 / CellDegrees);
    long widen = 1;
    while (columns % (widen * 2) == 0 && static_cast<double>(widen * 2) * std::cos(equatorward * core::RadiansPerDegree) <= 1.0)
        widen *= 2;
    const double width = CellDegrees * static_cast<double>(widen);
    double longitude = std::fmod(station.LongitudeDeg + 180.0, 360.0);
    if (longitude < 0.0) longitude += 360.0;
    const long column =
        std::min(columns / widen - 1, std::max(0L, static_cast<long>(std::floor(longitude / width))));
    const long bands = static_cast<long>(std::ceil((tracking::MaxHeightM - tracking::MinHeightM) / HeightBandM));
    const long band = std::min(
        bands - 1, std::max(0L, static_cast<long>(std::floor((station.HeightM - tracking::MinHeightM) / HeightBandM))));
    StationCell cell;
    cell.Key = (static_cast<std::int64_t>(row) * columns + column) * 64 + band;
    cell.Centre.LatitudeDeg = low + CellDegrees / 2.0;
    cell.Centre.LongitudeDeg = -180.0 + (static_cast<double>(column) + 0.5) * width;
    cell.Centre.HeightM = tracking::MinHeightM + (static_cast<double>(band) + 0.5) * HeightBandM;
    cell.WidthDeg = width;
    return cell;
}

namespace {

std::string FixedText(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.9f", value);
    std::string fixed = text;
    while (!fixed.empty() && fixed.back() == '0') fixed.pop_back();
    if (!fixed.empty() && fixed.back() == '.') fixed.pop_back();
    return fixed == "-0" || fixed.empty() ? "0" : fixed;
}

}  // namespace

std::string DecimalText(double value) { return FixedText(value); }

std::string SiteText(const tracking::Station& station)
{
    return FixedText(station.LatitudeDeg) + "," + FixedText(station.LongitudeDeg) + "," + FixedText(station.HeightM);
}

std::size_t BytesOf(const SpanSets& sets)
{
    return sizeof(SpanSets) + BytesOf(sets.Printed) + BytesOf(sets.Full) +
           sets.States.capacity() * sizeof(tracking::TruthState);
}

std::size_t BytesOf(const FeedAnswer& answer)
{
    std::size_t bytes = sizeof(FeedAnswer) + (answer.Current ? BytesOf(*answer.Current) : 0);
    for (const FeedDocument& document : answer.Documents)
        bytes += BytesOf(document.Reason) + BytesOf(document.Body) + BytesOf(document.ETag);
    return bytes;
}

std::vector<MoonPass> MoonPasses(const std::vector<tracking::TruthState>& states, const tracking::Station& station)
{
    std::vector<MoonPass> passes;
    double lastDay = 0.0, lastElevation = 0.0;
    for (std::size_t k = 0; k < states.size(); ++k) {
        const tracking::TruthState& state = states[k];
        const double elevation =
            tracking::ViewFromStation(station, state.UtcJulianDay, state.Position, state.Velocity).ElevationDeg;
        const bool up = elevation >= 0.0;
        if (k == 0) {
            if (up) passes.push_back({state.UtcJulianDay, 0.0, true, false});
        } else if (up != (lastElevation >= 0.0)) {
            // Where the elevation crosses 0, between the two samples.
            const double crossing =
                lastDay + (state.UtcJulianDay - lastDay) * (lastElevation / (lastElevation - elevation));
            if (up)
                passes.push_back({crossing, 0.0, false, false});
            else
                passes.back().SetUtcJulianDay = crossing;
        }
        if (k + 1 == states.size() && up) {
            passes.back().SetUtcJulianDay = state.UtcJulianDay;
            passes.back().UpAtEnd = true;
        }
        lastDay = state.UtcJulianDay;
        lastElevation = elevation;
    }
    return passes;
}

std::string DocumentETag(const std::string& body) { return ETagOf(body); }

ScheduledSpan WindowHolding(int hours, double utcJulianDay)
{
    if (hours < 1 || hours > FeedMaximumHours)
        throw std::invalid_argument("hours: " + std::to_string(hours) + " is not in 1.." +
                                    std::to_string(FeedMaximumHours));
    const double first = core::JulianDayAt0h(1, 1, 1);
    const double end = core::JulianDayAt0h(9999, 1, 1) + core::DaysInYear(9999);
    if (!(utcJulianDay >= first && utcJulianDay < end))  // also NaN
        throw std::invalid_argument("the instant lies outside the years 1 to 9999");
    // An instant read as a whole hour may come out a few nanoseconds of an
    // hour short of it in a Julian Day (its last bit is 40 us): within 4 ms
    // it is the hour. Hours count from JD -0.5, as SpanFromHours counts them.
    const long long hour = static_cast<long long>(std::floor((utcJulianDay + 0.5) * 24.0 + 1e-6));
    if (static_cast<double>(hour + hours) / 24.0 - 0.5 > end)
        throw std::invalid_argument("the window reaches past the year 9999");
    ScheduledSpan window;
    window.Span = fitting::SpanFromHours(hour, hours);
    window.Number = 1;  // the first (only) span of fit --from
    return window;
}

bool TwoLineCarries(const ScheduledSpan& window)
{
    return window.Span.FromUtcJulianDay >= core::JulianDayAt0h(1957, 1, 1) &&
           window.Span.ToUtcJulianDay <= core::JulianDayAt0h(2057, 1, 1);
}

std::string WindowLengthText(int hours)
{
    return hours % 24 == 0 ? std::to_string(hours / 24) + "-day" : std::to_string(hours) + "-hour";
}

const char* FeedContentType(FeedFormat format)
{
    switch (format) {
    case FeedFormat::Xml: return "application/xml";
    case FeedFormat::Json:
    case FeedFormat::JsonPretty: return "application/json";
    case FeedFormat::Csv: return "text/csv";
    case FeedFormat::Svg: return "image/svg+xml";
    default: return "text/plain; charset=utf-8";
    }
}

FitWorkers::FitWorkers(std::size_t threads, std::size_t queueBound) : bound_(queueBound)
{
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

FitWorkers::~FitWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void FitWorkers::Run(const std::function<void()>& work)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() >= bound_)
            throw FitQueueFull("the fits waiting fill the queue (" + std::to_string(bound_) + ")");
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    done.get();
}

void FitWorkers::Loop()
{
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, the queue done
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

namespace {

// Fit workers: as many as the fits of one request need side by side (the
// span and the next, each rounded two ways) on a machine that has them.
std::size_t FitThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::max<std::size_t>(2, std::min<std::size_t>(4, cores));
}
constexpr std::size_t FitQueueBound = 64;

}  // namespace

Feed::Feed(FeedOptions options)
    : options_(std::move(options)), fitWorkers_(FitThreads(), FitQueueBound),
      answers_(std::max<std::size_t>(std::size_t{1} << 20, options_.MemoryBytes))
{
    if (options_.DefaultHours < 1 || options_.DefaultHours > FeedMaximumHours)
        throw std::invalid_argument("window hours: " + std::to_string(options_.DefaultHours) + " is not in 1.." +
                                    std::to_string(FeedMaximumHours));
    if (options_.CatalogNumber < 0 || options_.CatalogNumber > 99999)
        throw std::invalid_argument("catalogue number: " + std::to_string(options_.CatalogNumber) +
                                    " is not in 0..99999");
    auto ut1 = std::make_shared<tracking::Ut1MinusUtc>();
    ut1->Seconds = options_.Dut1Seconds;
    if (!options_.IersPath.empty()) {
        std::error_code code;
        ut1Time_ = std::filesystem::last_write_time(options_.IersPath, code);
        ut1->FromTable = true;
        ut1->Table = tracking::ReadIersFile(options_.IersPath);  // io::Error, bad input
    }
    ut1_ = std::move(ut1);
    prefetchThread_ = std::thread([this] { PrefetchLoop(); });
}

std::shared_ptr<const tracking::Ut1MinusUtc> Feed::CurrentUt1()
{
    std::lock_guard<std::mutex> lock(ut1Mutex_);
    if (options_.IersPath.empty()) return ut1_;
    std::error_code code;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(options_.IersPath, code);
    if (!code && time != ut1Time_) {
        try {
            auto ut1 = std::make_shared<tracking::Ut1MinusUtc>();
            ut1->FromTable = true;
            ut1->Table = tracking::ReadIersFile(options_.IersPath);
            ut1_ = std::move(ut1);
            ut1Time_ = time;
        } catch (const std::runtime_error&) {
        }
    }
    return ut1_;
}

Feed::~Feed()
{
    {
        std::lock_guard<std::mutex> lock(prefetchMutex_);
        stopping_ = true;
    }
    prefetchWake_.notify_all();
    prefetchThread_.join();
}

FeedCounters Feed::Counters() const
{
    FeedCounters counters;
    counters.Fits = counters_.Fits;
    counters.FolderReads = counters_.FolderReads;
    counters.FolderWriteFailures = counters_.FolderWriteFailures;
    counters.AnswersMade = counters_.AnswersMade;
    counters.AnswerHits = counters_.AnswerHits;
    counters.Prefetches = counters_.Prefetches;
    return counters;
}

std::shared_ptr<const FeedAnswer> Feed::AnswerAt(double utcJulianDay, int hours, bool doppler, bool prefetch,
                                                const std::optional<tracking::Station>& site)
{
    ScheduledSpan span = WindowHolding(hours, utcJulianDay);
    span.Doppler = doppler;
    if (site) span.Cell = CellOf(*site);
    bool found = false;
    std::shared_ptr<const FeedAnswer> answer = AnswerFor(span, found);
    if (!found && prefetch && !site) {
        try {
            // Half an hour into the next hour: the window a request then gets.
            ScheduledSpan next = WindowHolding(hours, span.Span.FromUtcJulianDay + 1.5 / 24.0);
            next.Doppler = doppler;
            {
                std::lock_guard<std::mutex> lock(prefetchMutex_);
                prefetchQueue_.push_back(next);
            }
            prefetchWake_.notify_one();
        } catch (const std::invalid_argument&) {
            // The windows end with 9999.
        }
    }
    return answer;
}

void Feed::PrefetchLoop()
{
    for (;;) {
        ScheduledSpan span;
        {
            std::unique_lock<std::mutex> lock(prefetchMutex_);
            prefetchWake_.wait(lock, [this] { return stopping_ || !prefetchQueue_.empty(); });
            if (stopping_) return;
            span = prefetchQueue_.front();
            prefetchQueue_.pop_front();
        }
        try {
            bool found = false;
            AnswerFor(span, found);
            if (!found) ++counters_.Prefetches;
        } catch (const std::exception&) {
            // The request that needs it meets the same failure and reports it.
        }
    }
}

std::shared_ptr<const FeedAnswer> Feed::AnswerFor(const ScheduledSpan& span, bool& found)
{
    auto make = [&] {
        auto answer = std::make_shared<FeedAnswer>();
        answer->Current = MakeSets(span);
        answer->StartUtcJulianDay = span.Span.FromUtcJulianDay;
        answer->EndUtcJulianDay = span.Span.ToUtcJulianDay;

        const std::vector<sgp4::ElementSet> printed{answer->Current->Printed.Set};
        const std::vector<sgp4::ElementSet> full{answer->Current->Full.Set};
        std::vector<sgp4::ElementSet> unnamed = printed;
        for (sgp4::ElementSet& set : unnamed) set.Name.clear();
        // Dated at the span's start, so that a span's documents never change.
        const std::string created = tle::UtcText(span.Span.FromUtcJulianDay, 0);
        auto as = [](elements::TextFormat format) {
            return [format](const std::vector<sgp4::ElementSet>& sets) { return elements::WriteElementSets(sets, format); };
        };
        auto& d = answer->Documents;
        d[static_cast<std::size_t>(FeedFormat::ThreeLine)] = DocumentOf(printed, as(elements::TextFormat::TwoLine));
        d[static_cast<std::size_t>(FeedFormat::TwoLine)] = DocumentOf(unnamed, as(elements::TextFormat::TwoLine));
        d[static_cast<std::size_t>(FeedFormat::Amsat)] = DocumentOf(printed, as(elements::TextFormat::Amsat));
        d[static_cast<std::size_t>(FeedFormat::Xml)] =
            DocumentOf(printed, [&](const std::vector<sgp4::ElementSet>& sets) { return elements::WriteOmm(sets, created); });
        d[static_cast<std::size_t>(FeedFormat::Json)] =
            DocumentOf(full, [](const std::vector<sgp4::ElementSet>& sets) { return elements::WriteOmmJson(sets, false); });
        d[static_cast<std::size_t>(FeedFormat::JsonPretty)] =
            DocumentOf(full, [](const std::vector<sgp4::ElementSet>& sets) { return elements::WriteOmmJson(sets, true); });
        d[static_cast<std::size_t>(FeedFormat::Csv)] = DocumentOf(full, as(elements::TextFormat::OmmCsv));
        d[static_cast<std::size_t>(FeedFormat::Kvn)] = DocumentOf(
            full, [&](const std::vector<sgp4::ElementSet>& sets) { return elements::WriteOmmKvn(sets, created); });

        ++counters_.AnswersMade;
        // A station's picture is drawn from the station asked, for each request.
        if (span.Cell) {
            d[static_cast<std::size_t>(FeedFormat::Svg)].Reason = "drawn for each request";
            return std::shared_ptr<const FeedAnswer>(std::move(answer));
        }
        // The picture of the served (printed) sets' errors over their spans.
        std::vector<tle::CheckedWindow> windows;
        const SpanSets& sets = *answer->Current;
        windows.push_back({&sets.Printed.Set, sets.Scheduled.Span.FromUtcJulianDay, sets.Scheduled.Span.ToUtcJulianDay,
                           &sets.Printed.Check});
        const long long length = std::llround((span.Span.ToUtcJulianDay - span.Span.FromUtcJulianDay) * 24.0);
        const std::string label = WindowLengthText(static_cast<int>(length)) + " set as served";
        FeedDocument& svg = d[static_cast<std::size_t>(FeedFormat::Svg)];
        svg.Body = plot::ErrorPlotSvg({tle::PlotGroupOf(label, windows)},
                                      plot::ErrorPlotTitle(windows.front().FromUtc, windows.back().ToUtc,
                                                           std::string("SGP4/SDP4 against ") +
                                                               tracking::MoonTheoryTitle(options_.Moon)));
        svg.ETag = ETagOf(svg.Body);
        svg.Available = true;
        return std::shared_ptr<const FeedAnswer>(std::move(answer));
    };
    // Made on a fit worker (the sets, the documents, the picture): see FitWorkers.
    std::shared_ptr<const FeedAnswer> answer = answers_.Get(
        KeyOf(span),
        [&] {
            std::shared_ptr<const FeedAnswer> made;
            fitWorkers_.Run([&] { made = make(); });
            return made;
        },
        found);
    if (found) ++counters_.AnswerHits;
    return answer;
}

std::string Feed::StationPicture(const FeedAnswer& answer, const tracking::Station& station, double frequencyMHz)
{
    std::string svg;
    fitWorkers_.Run([&] {
        const SpanSets& sets = *answer.Current;
        const tracking::StationCheckResult view =
            tracking::CheckSetFromStation(sets.Printed.Set, sets.States, station, frequencyMHz * 1e6, 0.0);
        const std::vector<tle::CheckedWindow> windows{{&sets.Printed.Set, answer.StartUtcJulianDay,
                                                       answer.EndUtcJulianDay, &sets.Printed.Check, &view, 0.0}};
        const long long length = std::llround((answer.EndUtcJulianDay - answer.StartUtcJulianDay) * 24.0);
        const std::string label = WindowLengthText(static_cast<int>(length)) + " set as served";
        tle::PlotStation plotStation{station, 0.0, frequencyMHz, {}};
        tle::AppendMoonTrack(plotStation.Track, windows, frequencyMHz);
        svg = tle::PlotSvg({tle::PlotGroupOf(label, windows)}, options_.Moon, &plotStation);
    });
    return svg;
}

// The span's truth, as fit samples it (its own nodes for ELP; the series
// keeps no global state): on any thread.
fitting::SpanTruth Feed::SampleTruth(const ScheduledSpan& span) const
{
    const tracking::MoonTruthSource source(options_.Moon, {fitting::FitWindow(span.Span)}, 1);
    return fitting::SampleSpanTruth(span.Span, SampleStepMinutes(span), source);
}

std::shared_ptr<const SpanSets> Feed::MakeSets(const ScheduledSpan& span)
{
    auto sets = std::make_shared<SpanSets>();
    sets->Scheduled = span;
    // The sets for stations are kept in memory only: they take a few
    // milliseconds to fit, and a flood of stations would fill the folder.
    const bool folder = !options_.CacheFolder.empty() && !span.Cell;
    if (folder && ReadFromFolder(span, *sets)) {
        ++counters_.FolderReads;
        return sets;
    }
    const std::shared_ptr<const tracking::Ut1MinusUtc> ut1 = CurrentUt1();
    fitting::SpanTruth truth = SampleTruth(span);
    fitting::TurnForUt1(truth, *ut1);
    fitting::FitOptions printed;
    printed.Moon = options_.Moon;
    printed.Objective = ObjectiveOf(span);
    // The two-line digits, as `fit --format tle` rounds; OMM XML prints the
    // same digits and carries the years two-line sets cannot.
    printed.Format = TwoLineCarries(span) ? elements::TextFormat::TwoLine : elements::TextFormat::Omm;
    printed.CatalogNumber = options_.CatalogNumber;
    printed.SampleStepMinutes = SampleStepMinutes(span);
    if (span.Cell) printed.Site = span.Cell->Centre;
    fitting::FitOptions full = printed;
    full.Format = elements::TextFormat::OmmJson;

    // The two fits differ only in the digits they are rounded to at the end;
    // each takes a few milliseconds for a day, and they run side by side.
    auto fitFull = [&] { return fitting::FitSpanSet(span.Span, truth, span.Number, full); };
    std::future<fitting::FittedSet> fullFit;
    try {
        fullFit = std::async(std::launch::async, fitFull);
    } catch (const std::system_error&) {
    }
    const fitting::FittedSet printedSet = fitting::FitSpanSet(span.Span, truth, span.Number, printed);
    const fitting::FittedSet fullSet = fullFit.valid() ? fullFit.get() : fitFull();
    sets->Printed = {printedSet.Set, printedSet.Check};
    sets->Full = {fullSet.Set, fullSet.Check};
    sets->States = std::move(truth.States);
    sets->FittedWith = FittedWith(span, *ut1);
    ++counters_.Fits;
    if (folder) WriteToFolder(*sets);
    return sets;
}

std::string Feed::FolderName(const ScheduledSpan& span, const char* extension) const
{
    // Only numbers and the truth's keyword go into the name: no request
    // reaches the file system.
    char name[112];
    const core::NamedSpan& s = span.Span.Span;
    if (s.Days > 0) {
        std::snprintf(name, sizeof name, "moon-%04d-%02d-%02d+%dd-%05ld-%s%s.%s", s.Year, s.Month, s.Day, s.Days,
                      options_.CatalogNumber, tracking::MoonTheoryKeyword(options_.Moon),
                      span.Doppler ? "-doppler" : "", extension);
    } else {
        std::snprintf(name, sizeof name, "moon-%04d-%02d-%02dT%02d+%dh-%05ld-%s%s.%s", s.Year, s.Month, s.Day, s.Hour,
                      s.Hours, options_.CatalogNumber, tracking::MoonTheoryKeyword(options_.Moon),
                      span.Doppler ? "-doppler" : "", extension);
    }
    return name;
}

bool CacheFolderWritable(const std::string& folder, std::string& reason)
{
    // As long a name as the cache's longest, with a few bytes in it (a
    // file size limit refuses those, as a full disk does).
    const std::string probe = "moon-write-check-0000-00-00T00+744h-99999-series.probe";
    try {
        io::ReplaceFileInFolder(folder, probe, "moonkepler-tle cache folder write check\n", "write " + folder);
    } catch (const io::RuntimeError& error) {
        reason = std::strerror(error.Code);
        return false;
    }
    ::unlink((folder + "/" + probe).c_str());
    return true;
}

void Feed::WriteToFolder(const SpanSets& sets)
{
    const ScheduledSpan& span = sets.Scheduled;
    std::string failure;
    try {
        const std::string json = elements::WriteOmmJson({sets.Full.Set}, false);
        const std::string printed = TwoLineCarries(span)
                                        ? elements::WriteTwoLine(sets.Printed.Set)
                                        : elements::WriteOmm({sets.Printed.Set}, "2000-01-01T00:00:00");
        // Each file renamed onto its name (never written through what stands
        // there); the digest last, so that a span is read back only whole.
        const std::string& folder = options_.CacheFolder;
        io::ReplaceFileInFolder(folder, FolderName(span, "json"), json, "write " + FolderName(span, "json"));
        io::ReplaceFileInFolder(folder, FolderName(span, "sets"), printed, "write " + FolderName(span, "sets"));
        io::ReplaceFileInFolder(folder, FolderName(span, "sum"), CacheDigest(printed, json, sets.FittedWith),
                                 "write " + FolderName(span, "sum"));
    } catch (const std::exception& error) {
        failure = ErrorReason(error);
    }
    // The sets are served from memory all the same. The log says when the
    // writes begin to fail (with the first reason) and when they work again.
    std::lock_guard<std::mutex> lock(folderLogMutex_);
    if (!failure.empty()) {
        ++counters_.FolderWriteFailures;
        if (folderFailuresInARow_++ == 0 && options_.Log)
            options_.Log("cache folder " + options_.CacheFolder + ": " + failure +
                         " (the sets are served from memory; further failures are counted in /healthz)");
    } else if (folderFailuresInARow_ > 0) {
        if (options_.Log)
            options_.Log("cache folder " + options_.CacheFolder + ": written again after " +
                         std::to_string(folderFailuresInARow_) + " failed span(s)");
        folderFailuresInARow_ = 0;
    }
}

bool Feed::ReadFromFolder(const ScheduledSpan& span, SpanSets& sets)
{
    const std::string folder = options_.CacheFolder + "/";
    const std::shared_ptr<const tracking::Ut1MinusUtc> ut1 = CurrentUt1();
    const std::string fittedWith = FittedWith(span, *ut1);
    std::string printedText, fullText, digest;
    if (!ReadCacheFile(folder + FolderName(span, "sets"), printedText) ||
        !ReadCacheFile(folder + FolderName(span, "json"), fullText) ||
        !ReadCacheFile(folder + FolderName(span, "sum"), digest) ||
        digest != CacheDigest(printedText, fullText, fittedWith))
        return false;  // missing, damaged, fitted another way or not the server's own: fitted again and written anew
    elements::SetRecord printed, full;
    try {
        const elements::ReadResult printedRead = elements::ReadElementSets(printedText, folder + FolderName(span, "sets"), {});
        const elements::ReadResult fullRead = elements::ReadElementSets(fullText, folder + FolderName(span, "json"), {});
        if (printedRead.Sets.size() != 1 || fullRead.Sets.size() != 1) return false;
        printed = printedRead.Sets[0];
        full = fullRead.Sets[0];
    } catch (const std::exception&) {
        return false;
    }
    const std::string name = fitting::SpanName(span.Span.Span);
    for (const elements::SetRecord* set : {&printed, &full}) {
        // The reader takes the span from the name, as the fitted set carries it.
        if (set->Name != name || set->CatalogNumber != options_.CatalogNumber ||
            set->ElementSetNumber != span.Number || !set->Span)
            return false;
    }
    fitting::SpanTruth truth = SampleTruth(span);
    fitting::TurnForUt1(truth, *ut1);
    sets.Printed = {printed, tracking::CheckSet(printed, truth.Samples)};
    sets.Full = {full, tracking::CheckSet(full, truth.Samples)};
    sets.States = std::move(truth.States);
    sets.FittedWith = fittedWith;
    if (sets.Printed.Check.PropagationError != 0 || sets.Full.Check.PropagationError != 0) return false;
    sets.FromCacheFolder = true;
    return true;
}

}  // namespace feed
