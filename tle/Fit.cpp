// moonkepler-tle fit: least-squares Moon sets for the spans of a period.

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "ErrorPlot.h"
#include "MoonFit.h"
#include "Spans.h"
#include "Subcommands.h"
#include "TleOutput.h"

namespace tle {

namespace {

std::string SpanText(const FitOptions& options)
{
    std::string period = std::to_string(options.Year);
    if (options.Month != 0) period += (options.Month < 10 ? "-0" : "-") + std::to_string(options.Month);
    const std::string sets = options.SpanDays == 0 ? "monthly sets" : std::to_string(options.SpanDays) + "-day sets";
    return std::string(options.LeastSquaresOnly ? "least-squares " : "fitted ") + sets + ", " + period;
}

// The line after the summary table that says what the sets were fitted on
// and their worst errors over what they were fitted to, e.g. "fitted on
// direction and range, geocentric: 365 sets, worst direction 0.000612 deg,
// range 1.234 km, range rate 0.567 m/s". When spans got different
// objectives (the last, shorter span), each is named.
std::string FitFiguresLine(const std::vector<fitting::FittedSet>& fitted, const FitOptions& options)
{
    std::vector<fitting::FitObjective> objectives;
    double direction = 0.0, range = 0.0, rate = 0.0;
    for (const fitting::FittedSet& f : fitted) {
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
    char where[96];
    if (options.Site) {
        std::snprintf(where, sizeof where, "from %.6g,%.6g,%.6g while the Moon is up", options.Site->LatitudeDeg,
                      options.Site->LongitudeDeg, options.Site->HeightM);
    } else {
        std::snprintf(where, sizeof where, "geocentric");
    }
    char figures[160];
    std::snprintf(figures, sizeof figures, ": %zu sets, worst direction %.6f deg, range %.3f km, range rate %.3f m/s",
                  fitted.size(), direction, range, rate * 1000.0);
    return "fitted on " + what + ", " + where + figures;
}

}  // namespace

int RunFit(const FitOptions& options, app::TextSink& output, app::TextSink& errors)
{
    // Every span lies inside the year, and so does every epoch.
    if (sgp4::HasTwoDigitEpochYear(options.Format) && (options.Year < 1957 || options.Year > 2056)) {
        errors.Write("moonkepler-tle: year " + std::to_string(options.Year) +
                     ": two-line and AMSAT sets carry a two-digit epoch year (1957 to 2056); use --format omm, json, csv or kvn\n");
        return ExitBadInput;
    }
    std::vector<fitting::FitSpan> spans;
    try {
        spans = fitting::MakeSpans(options.Year, options.Month, options.SpanDays);
    } catch (const std::invalid_argument& error) {
        errors.Write(std::string("moonkepler-tle: ") + error.what() + "\n");
        return ExitBadInput;
    }
    // A span that cannot be fitted (no starting set, a propagator failure,
    // a set the format cannot print) fails the whole fit: no set is printed,
    // never a set that stands for nothing.
    std::vector<fitting::FittedSet> fitted;
    try {
        fitting::FitOptions fitOptions;
        fitOptions.Format = options.Format;
        fitOptions.CatalogNumber = options.CatalogNumber;
        fitOptions.Refine = !options.LeastSquaresOnly;
        fitOptions.Threads = options.Threads;
        fitOptions.Moon = options.Moon;
        fitOptions.Site = options.Site;
        if (options.Doppler) {
            fitOptions.Objective = fitting::FitObjective::DirectionAndRangeRate;
        } else if (!options.DirectionOnly) {
            fitOptions.ObjectiveBySpan = true;
        }
        fitted = options.Fitter(spans, fitOptions);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        errors.Write(std::string("moonkepler-tle: fit: ") + error.what() + "\n");
        return ExitPropagationFailed;
    }
    if (fitted.size() != spans.size()) {
        errors.Write("moonkepler-tle: fit: " + std::to_string(spans.size() - std::min(spans.size(), fitted.size())) +
                     " of " + std::to_string(spans.size()) + " spans gave no set\n");
        return ExitPropagationFailed;
    }

    std::vector<sgp4::ElementSet> all;
    std::string summary = TleSummaryHeader() + "\n";
    std::string table = TleTableHeader() + "\n";
    std::vector<CheckedWindow> windows;
    for (const fitting::FittedSet& f : fitted) {
        all.push_back(f.Set);
        summary += TleSummaryRow(f.Set, f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay, f.Check, options.Moon) + "\n";
        if (!options.TablePath.empty()) table += TleTableRows(f.Set, f.Check, options.Moon);  // only when asked for
        windows.push_back({&f.Set, f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay, &f.Check});
    }
    summary += FitFiguresLine(fitted, options) + "\n";
    const std::string sets = sgp4::WriteElementSets(all, options.Format);

    output.Write(sets);
    errors.Write(summary);
    if (!options.TablePath.empty()) WriteFileWhole(options.TablePath, table, "write " + options.TablePath);
    if (!options.PlotPath.empty()) {
        WritePlot(options.PlotPath, {PlotGroupOf(SpanText(options), windows)}, options.Moon);
    }
    return ExitOk;
}

}  // namespace tle
