// Speed of the element-set fit: one 7-day span and one month, least squares
// alone and with the reweighting, with the number of SGP4/SDP4 propagations
// each took. The truth is sampled once, outside the timed loop.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOONKEPLER_BUILD_BENCH=ON
//   cmake --build build-bench --target fitting_bench && build-bench/bench/fitting_bench

#include <benchmark/benchmark.h>

#include "astro/AstroConstants.h"
#include "tracking/ElpMoon.h"
#include "ephemeris/Ephemeris.h"
#include "fitting/MoonFit.h"
#include "fitting/Spans.h"

namespace {

void StartUp()
{
    static const bool started = [] {
        astro::InitAstroConstants();
        ephemeris::InitEphemeris();
        return true;
    }();
    (void)started;
}

void FitOneSpan(benchmark::State& state, const fitting::FitSpan& span)
{
    StartUp();
    fitting::FitOptions options;
    options.Refine = state.range(0) != 0;
    const fitting::SpanTruth truth = fitting::SampleSpanTruth(span, options.SampleStepMinutes);
    long propagations = 0;
    for (auto _ : state) {
        const fitting::FittedSet fitted = fitting::FitSpanSet(span, truth, 1, options);
        propagations = fitted.Propagations;
        benchmark::DoNotOptimize(fitted.Set.MeanMotion);
    }
    state.counters["propagations"] = static_cast<double>(propagations);
    state.counters["propagations_per_s"] =
        benchmark::Counter(static_cast<double>(propagations), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FitSevenDays(benchmark::State& state) { FitOneSpan(state, fitting::SpanFromDays(2025, 3, 4, 7)); }
BENCHMARK(BM_FitSevenDays)->ArgName("Refine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FitMonth(benchmark::State& state) { FitOneSpan(state, fitting::SpanFromDays(2025, 3, 1, 31)); }
BENCHMARK(BM_FitMonth)->ArgName("Refine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The truth of one month, hourly: the share of a fit that must run on one
// thread.
void BM_SampleMonthTruth(benchmark::State& state)
{
    StartUp();
    const fitting::FitSpan span = fitting::SpanFromDays(2025, 3, 1, 31);
    for (auto _ : state) {
        const fitting::SpanTruth truth = fitting::SampleSpanTruth(span, 60.0);
        benchmark::DoNotOptimize(truth.Samples.back().Position[0]);
    }
}
BENCHMARK(BM_SampleMonthTruth)->Unit(benchmark::kMillisecond);

// ELP 2000-82B: one direct sum in TEME, the nodes of a month on one thread,
// and a month's hourly samples read between those nodes.
void BM_ElpMoonDirect(benchmark::State& state)
{
    double jd = 2460735.5;
    for (auto _ : state) {
        const tracking::MoonSample sample = tracking::ElpMoonInTeme(jd);
        benchmark::DoNotOptimize(sample.Position[0]);
        jd += 0.01;
    }
}
BENCHMARK(BM_ElpMoonDirect)->Unit(benchmark::kMillisecond);

void BM_ElpMonthNodes(benchmark::State& state)
{
    const fitting::FitSpan span = fitting::SpanFromDays(2025, 3, 1, 31);
    for (auto _ : state) {
        const tracking::ElpMoonNodes nodes({fitting::FitWindow(span)}, 1);
        benchmark::DoNotOptimize(nodes.NodeCount());
    }
}
BENCHMARK(BM_ElpMonthNodes)->Unit(benchmark::kMillisecond);

void BM_SampleMonthTruthElp(benchmark::State& state)
{
    const fitting::FitSpan span = fitting::SpanFromDays(2025, 3, 1, 31);
    const tracking::MoonTruthSource elp(tracking::MoonTheory::Elp, {fitting::FitWindow(span)}, 0);
    for (auto _ : state) {
        const fitting::SpanTruth truth = fitting::SampleSpanTruth(span, 60.0, elp);
        benchmark::DoNotOptimize(truth.Samples.back().Position[0]);
    }
}
BENCHMARK(BM_SampleMonthTruthElp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
