// moonkepler-tle fit: least-squares Moon sets for the spans of a period.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>

#include "plot/ErrorPlot.h"
#include "fitting/MoonFit.h"
#include "core/ParallelFor.h"
#include "tracking/StationCheck.h"
#include "tracking/StationGrid.h"
#include "fitting/Spans.h"
#include "tle/Subcommands.h"
#include "tle/TleOutput.h"
#include "core/Calendar.h"
#include "io/Error.h"
#include "io/RuntimeError.h"

namespace tle {

namespace {

// "from 2025-03-01T12 to 2025-03-03T00": the hours the spans cover.
std::string RunText(const std::vector<fitting::FitSpan>& spans)
{
    const std::optional<long long> from = fitting::HourOfJulianDay(spans.front().FromUtcJulianDay);
    const std::optional<long long> to = fitting::HourOfJulianDay(spans.back().ToUtcJulianDay);
    return "from " + fitting::HourText(from.value_or(0)) + " to " + fitting::HourText(to.value_or(0));
}

std::string SpanText(const FitRequest& options, const std::vector<fitting::FitSpan>& spans)
{
    std::string period = std::to_string(options.Year);
    if (options.Month != 0) period += (options.Month < 10 ? "-0" : "-") + std::to_string(options.Month);
    if (options.HasFrom) period = RunText(spans);
    const std::string sets = options.SpanHours == 0        ? "monthly sets"
                             : options.SpanHours % 24 == 0 ? std::to_string(options.SpanHours / 24) + "-day sets"
                                                           : std::to_string(options.SpanHours) + "-hour sets";
    return std::string(options.LeastSquaresOnly ? "least-squares " : "fitted ") + sets + ", " + period;
}

// The spans of YEAR [MONTH], or from FromUtc (until ToUtc). Spans of whole
// days over a year or month are made as they always were; spans of hours
// over one run from its first day 0h to its end.
std::vector<fitting::FitSpan> SpansOf(const FitRequest& options)
{
    if (options.HasFrom) {
        return fitting::MakeSpansFrom(options.FromUtc,
                                      options.HasTo ? std::optional<double>(options.ToUtc) : std::nullopt,
                                      options.SpanHours);
    }
    if (options.SpanHours % 24 == 0) return fitting::MakeSpans(options.Year, options.Month, options.SpanHours / 24);
    if (options.Year < 1 || options.Year > 9999 || options.Month < 0 || options.Month > 12)
        return fitting::MakeSpans(options.Year, options.Month, 0);  // throws, naming the field
    const int firstMonth = options.Month == 0 ? 1 : options.Month;
    const double from = core::JulianDayAt0h(options.Year, firstMonth, 1);
    const double to = options.Month == 0 || options.Month == 12
                          ? core::JulianDayAt0h(options.Year + 1, 1, 1)
                          : core::JulianDayAt0h(options.Year, options.Month + 1, 1);
    return fitting::MakeSpansFrom(from, to, options.SpanHours);
}

// The length of the run's shortest span in whole hours (spans start and end
// on whole hours).
long long ShortestSpanHours(const std::vector<fitting::FitSpan>& spans)
{
    long long shortest = 0;
    for (const fitting::FitSpan& span : spans) {
        const long long hours = std::llround((span.ToUtcJulianDay - span.FromUtcJulianDay) * 24.0);
        if (shortest == 0 || hours < shortest) shortest = hours;
    }
    return shortest;
}

// The line after the summary table that says what the sets were fitted on
// and their worst errors over what they were fitted to, e.g. "fitted on
// direction and range, geocentric: 365 sets, worst direction 0.000612 deg,
// range 1.234 km, range rate 0.567 m/s". When spans got different
// objectives (the last, shorter span), each is named.
std::string FitFiguresLine(const std::vector<fitting::FittedSet>& fitted, const FitRequest& options)
{
    std::vector<fitting::FitObjective> objectives;
    double direction = 0.0, range = 0.0, rate = 0.0, anyStation = 0.0;
    int stations = 0;
    for (const fitting::FittedSet& f : fitted) {
        stations = std::max(stations, f.Figures.Stations);
        anyStation = std::max(anyStation, f.Figures.AnyStationMaxErrorDeg);
        if (std::find(objectives.begin(), objectives.end(), f.Figures.Objective) == objectives.end())
            objectives.push_back(f.Figures.Objective);
        direction = std::max(direction, f.Figures.MaxDirectionErrorDeg);
        range = std::max(range, f.Figures.MaxAbsRangeErrorKm);
        rate = std::max(rate, f.Figures.MaxAbsRangeRateErrorKmPerS);
    }
    std::string what;
    for (std::size_t i = 0; i < objectives.size(); ++i)
        what += (i == 0 ? "" : i + 1 == objectives.size() ? " or " : ", ") +
                std::string(fitting::FitObjectiveText(objectives[i]));
    std::string where = "geocentric";
    if (options.Site) {
        // Spans with too few samples of the Moon up there are fitted on all
        // their samples (FittedSampleIndices): say so, and for how many.
        std::size_t notUp = 0;
        for (const fitting::FittedSet& f : fitted) notUp += f.Figures.MoonNotUp ? 1 : 0;
        char site[96];
        std::snprintf(site, sizeof site, "from %.6g,%.6g,%.6g", options.Site->LatitudeDeg, options.Site->LongitudeDeg,
                      options.Site->HeightM);
        where = site;
        if (notUp == 0)
            where += " while the Moon is up";
        else if (notUp == fitted.size())
            where += " on every sample (the Moon not up there)";
        else
            where += " while the Moon is up (" + std::to_string(notUp) + " of " + std::to_string(fitted.size()) +
                     " sets on every sample: the Moon not up there)";
    } else if (stations > 0) {
        char over[128];
        std::snprintf(over, sizeof over, "%d stations over the Earth while the Moon is up (worst %.6f deg), geocentric",
                      stations, anyStation);
        where = over;
    }
    char figures[160];
    std::snprintf(figures, sizeof figures, ": %zu sets, worst direction %.6f deg, range %.3f km, range rate %.3f m/s",
                  fitted.size(), direction, range, rate * 1000.0);
    return "fitted on " + what + ", " + where + figures;
}

}  // namespace

int RunFit(const FitRequest& options, io::TextSink& output, io::TextSink& errors)
{
    // Every span lies inside the year, and so does every epoch.
    if (!options.HasFrom && elements::HasTwoDigitEpochYear(options.Format) && (options.Year < 1957 || options.Year > 2056)) {
        throw io::Error(io::ErrorCategory::BadInput,
                        "year " + std::to_string(options.Year) +
                            ": two-line and AMSAT sets carry a two-digit epoch year (1957 to 2056); use --format omm, "
                            "json, csv or kvn");
    }
    std::vector<fitting::FitSpan> spans;
    try {
        spans = SpansOf(options);
    } catch (const std::invalid_argument& error) {
        throw io::Error(io::ErrorCategory::BadInput, error.what());
    }
    // From any hour the spans may reach past the years two digits carry; every
    // epoch lies inside its span.
    if (options.HasFrom && elements::HasTwoDigitEpochYear(options.Format) &&
        (spans.front().FromUtcJulianDay < core::JulianDayAt0h(1957, 1, 1) ||
         spans.back().ToUtcJulianDay > core::JulianDayAt0h(2057, 1, 1))) {
        throw io::Error(io::ErrorCategory::BadInput,
                        "spans " + RunText(spans) +
                            ": two-line and AMSAT sets carry a two-digit epoch year (1957 to 2056); use --format omm, "
                            "json, csv or kvn");
    }
    // UT1 - UTC from a file must reach over every span.
    if (!options.Ut1.Covers(spans.front().FromUtcJulianDay, spans.back().ToUtcJulianDay)) {
        throw io::Error(io::ErrorCategory::BadInput,
                        options.Ut1.Table.Path + ": UT1 - UTC does not reach over the spans " + RunText(spans));
    }
    // A span that cannot be fitted (no starting set, a propagator failure,
    // a set the format cannot print) fails the whole fit: no set is printed,
    // never a set that stands for nothing.
    std::vector<fitting::FittedSet> fitted;
    fitting::FitOptions fitOptions;
    std::optional<tracking::MoonTruthSource> truth;  // made once: fitted to, then measured against
    try {
        fitOptions.Format = options.Format;
        fitOptions.CatalogNumber = options.CatalogNumber;
        fitOptions.Refine = !options.LeastSquaresOnly;
        fitOptions.Threads = options.Threads;
        fitOptions.Moon = options.Moon;
        // Hourly truth gives a span of one hour two samples, four residuals
        // for six elements, and the fit goes astray (1.7 degrees off): a run
        // that holds such a span is sampled every 30 minutes instead.
        if (ShortestSpanHours(spans) < 2) fitOptions.SampleStepMinutes = 30.0;
        fitOptions.Site = options.Site;
        fitOptions.Ut1 = options.Ut1;
        if (options.Doppler) {
            fitOptions.Objective = fitting::FitObjective::DirectionAndRangeRate;
        } else if (!options.DirectionOnly) {
            fitOptions.ObjectiveBySpan = true;
        }
        fitting::CheckFitOptions(fitOptions);
        truth.emplace(fitting::FitTruth(spans, fitOptions));
        fitted = options.Fitter(spans, fitOptions, *truth);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const io::RuntimeError&) {
        throw;  // a failed operation, not a failed fit: its own exit status
    } catch (const std::exception& error) {
        throw io::Error(io::ErrorCategory::PropagationFailed, std::string("fit: ") + error.what());
    }
    if (fitted.size() != spans.size()) {
        throw io::Error(io::ErrorCategory::PropagationFailed,
                        "fit: " + std::to_string(spans.size() - std::min(spans.size(), fitted.size())) + " of " +
                            std::to_string(spans.size()) + " spans gave no set");
    }

    std::vector<sgp4::ElementSet> all;
    // With a station the summary shows what the sets were fitted for: its
    // columns as check --site prints them, over the samples with the Moon up;
    // without one, the worst station over the Earth as well.
    const bool site = options.Site.has_value();
    const bool anyStation = !site;
    std::string summary = TleSummaryHeader(site, false, anyStation) + "\n";
    std::string table = TleTableHeader() + "\n";
    // The geocentric range and range rate over the samples of the fit's own
    // check (the span's ends included), as check measures them, against the
    // truth the sets were fitted to, and the station's view of the same
    // samples (or the worst of the stations over the Earth), over the truth
    // states the fit itself sampled; on the fit's threads. Each set's
    // summary row (and table rows, only when asked for) is written there
    // too, so that what is left to the main thread is joining the texts in
    // span order.
    std::vector<tracking::RangeCheckResult> ranges(fitted.size());
    std::vector<tracking::StationCheckResult> views(site ? fitted.size() : 0);
    std::vector<tracking::StationsCheckResult> anyStations(anyStation ? fitted.size() : 0);
    std::vector<std::string> rows(fitted.size()), tableRows(options.TablePath.empty() ? 0 : fitted.size());
    const std::vector<tracking::Station> stations = tracking::StationsOverEarth(fitting::DefaultStationCount);
    core::ParallelFor(fitted.size(), core::ThreadsOrEveryCore(fitOptions.Threads),
                         [&](std::size_t i) {
                             const fitting::FittedSet& f = fitted[i];
                             // The fit's own truth states (the same instants and Moon), else sampled.
                             std::vector<tracking::TruthState> states = f.TruthStates;
                             if (states.empty()) {
                                 states = SampleTruthStates(*truth, f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay,
                                                            fitOptions.SampleStepMinutes);
                                 tracking::TurnForUt1(options.Ut1, states);
                             }
                             ranges[i] = tracking::CheckSetGeocentricRange(f.Set, states);
                             if (site) views[i] = tracking::CheckSetFromStation(f.Set, states, *options.Site, 0.0);
                             if (anyStation) anyStations[i] = tracking::CheckSetFromStations(f.Set, states, stations);
                             SetMotion motion;
                             motion.Moon = options.Moon;
                             motion.Range = &ranges[i];
                             if (anyStation) motion.AnyStation = &anyStations[i];
                             motion.Ut1MinusUtcSeconds =
                                 options.Ut1.At((f.Span.FromUtcJulianDay + f.Span.ToUtcJulianDay) / 2.0);
                             SetMotion seen = motion;
                             if (site) {
                                 seen.Range = nullptr;
                                 seen.Station = &views[i];
                             }
                             rows[i] = TleSummaryRow(f.Set, f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay, f.Check,
                                                     seen) + "\n";
                             if (!tableRows.empty()) tableRows[i] = TleTableRows(f.Set, f.Check, motion);
                         });
    std::vector<CheckedWindow> windows;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        const fitting::FittedSet& f = fitted[i];
        all.push_back(f.Set);
        summary += rows[i];
        if (!tableRows.empty()) table += tableRows[i];
        windows.push_back({&f.Set, f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay, &f.Check});
    }
    summary += FitFiguresLine(fitted, options) + ", " +
               options.Ut1.Text(spans.front().FromUtcJulianDay, spans.back().ToUtcJulianDay) + "\n";
    const std::string sets = elements::WriteElementSets(all, options.Format);

    output.Write(sets);
    errors.Write(summary);
    if (!options.TablePath.empty()) WriteFileWhole(options.TablePath, table, "write " + options.TablePath);
    if (!options.PlotPath.empty()) {
        WritePlot(options.PlotPath, {PlotGroupOf(SpanText(options, spans), windows)}, options.Moon);
    }
    return ExitOk;
}

}  // namespace tle
