// moonkepler-tle fit: least-squares Moon sets for the spans of a period.

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ErrorPlot.h"
#include "MoonFit.h"
#include "Spans.h"
#include "StationCheck.h"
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

}  // namespace

int RunFit(const FitOptions& options, app::TextSink& output, app::TextSink& errors)
{
    // Every span lies inside the year, and so does every epoch.
    if (options.Format != sgp4::TextFormat::Omm && (options.Year < 1957 || options.Year > 2056)) {
        errors.Write("moonkepler-tle: year " + std::to_string(options.Year) +
                     ": two-line and AMSAT sets carry a two-digit epoch year (1957 to 2056); use --format omm\n");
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

    std::string sets;
    std::vector<sgp4::ElementSet> all;
    std::string summary = TleSummaryHeader() + "\n";
    std::string table = TleTableHeader() + "\n";
    std::vector<CheckedWindow> windows;
    for (const fitting::FittedSet& f : fitted) {
        if (options.Format == sgp4::TextFormat::TwoLine) sets += sgp4::WriteTwoLine(f.Set);
        if (options.Format == sgp4::TextFormat::Amsat) sets += sgp4::WriteAmsat(f.Set) + "\n";
        all.push_back(f.Set);
        // The geocentric range rate over the samples of the fit's own check
        // (hourly, the span's ends included), as check measures it.
        const tracking::RangeCheckResult range = tracking::CheckSetGeocentricRange(
            f.Set, SampleTruthStates(f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay, fitting::FitOptions().SampleStepMinutes));
        SetMotion motion;
        motion.Range = &range;
        summary += TleSummaryRow(f.Set, f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay, f.Check, motion) + "\n";
        if (!options.TablePath.empty()) table += TleTableRows(f.Set, f.Check, motion);  // only when asked for
        windows.push_back({&f.Set, f.Span.FromUtcJulianDay, f.Span.ToUtcJulianDay, &f.Check});
    }
    if (options.Format == sgp4::TextFormat::Omm) sets = sgp4::WriteOmm(all);

    output.Write(sets);
    errors.Write(summary);
    if (!options.TablePath.empty()) WriteFileWhole(options.TablePath, table, "write " + options.TablePath);
    if (!options.PlotPath.empty()) {
        WritePlot(options.PlotPath, {PlotGroupOf(SpanText(options), windows)});
    }
    return ExitOk;
}

}  // namespace tle
