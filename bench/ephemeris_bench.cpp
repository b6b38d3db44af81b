// Speed of the ephemeris, the monthly fit, the daily table and a whole year,
// beside ERFA's Moon and planets as the peers a user would otherwise take.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOONKEPLER_BUILD_BENCH=ON
//   cmake --build build-bench --target moonkepler_bench && build-bench/bench/moonkepler_bench

#include <benchmark/benchmark.h>
#include <erfa.h>

#include "astro/Calendar.h"
#include "monthly/DailyComparison.h"
#include "ephemeris/Ephemeris.h"
#include "monthly/MainFlow.h"
#include "monthly/MonthlyFit.h"
#include "io/TextSink.h"

namespace {

// Instants spread over a year, so that no branch is always taken the same way.
constexpr int InstantCount = 64;
long double Instant(int i) { return 2460676.5L + 5.7L * i; }

void StartUp()
{
    static const bool started = [] {
        monthly::StartModules();
        return true;
    }();
    (void)started;
}

void BM_ComputeSunAndMoon(benchmark::State& state)
{
    StartUp();
    int i = 0;
    for (auto _ : state) {
        ephemeris::ComputeSunAndMoon(astro::CenturiesSince1900(Instant(i++ % InstantCount)), true);
        benchmark::DoNotOptimize(ephemeris::GeoLongitude[ephemeris::Moon]);
    }
}
BENCHMARK(BM_ComputeSunAndMoon);

// The value functions behind it, without the tables: the Sun's and the
// Moon's records, and the Moon alone with its solar arguments (the truth's).
void BM_SunAtAndMoonAt(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const long double T = astro::CenturiesSince1900(Instant(i++ % InstantCount));
        const ephemeris::SunRecord sun = ephemeris::SunAt(T);
        benchmark::DoNotOptimize(sun);
        benchmark::DoNotOptimize(ephemeris::MoonAt(T, true, sun.Solar));
    }
}
BENCHMARK(BM_SunAtAndMoonAt);

void BM_MoonAt(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ephemeris::MoonAt(astro::CenturiesSince1900(Instant(i++ % InstantCount)), true));
    }
}
BENCHMARK(BM_MoonAt);

void BM_ComputeAllBodies(benchmark::State& state)
{
    StartUp();
    const bool full = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        ephemeris::ComputeAllBodies(astro::CenturiesSince1900(Instant(i++ % InstantCount)), full);
        benchmark::DoNotOptimize(ephemeris::GeoLongitude[ephemeris::Neptune]);
    }
}
BENCHMARK(BM_ComputeAllBodies)->ArgName("Full")->Arg(1)->Arg(0);

void BM_AllBodiesAt(benchmark::State& state)
{
    const bool full = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ephemeris::AllBodiesAt(astro::CenturiesSince1900(Instant(i++ % InstantCount)), full));
    }
}
BENCHMARK(BM_AllBodiesAt)->ArgName("Full")->Arg(1)->Arg(0);

// One evaluation of the epoch search, the fit at the epoch and the daily
// table: the Moon at an instant with its right ascension and declination.
void BM_EvaluateMoon(benchmark::State& state)
{
    StartUp();
    int i = 0;
    for (auto _ : state) {
        monthly::EvaluateMoon(Instant(i++ % InstantCount));
        benchmark::DoNotOptimize(ephemeris::Declination[ephemeris::Moon]);
    }
}
BENCHMARK(BM_EvaluateMoon);

void BM_FitMonthlyElements(benchmark::State& state)
{
    StartUp();
    kepler::KeplerElementSet elements{};
    const astro::JulianDay JD1 = astro::DateToJulianDay(1, 3, 2025);
    for (auto _ : state) {
        io::StringSink elementFile;
        monthly::FitMonthlyElements(2025, 3, JD1, elementFile, elements);
        benchmark::DoNotOptimize(elements.EpochDay);
    }
}
BENCHMARK(BM_FitMonthlyElements)->Unit(benchmark::kMicrosecond);

void BM_WriteDailyComparison(benchmark::State& state)
{
    StartUp();
    kepler::KeplerElementSet elements{};
    const astro::JulianDay JD1 = astro::DateToJulianDay(1, 3, 2025);
    io::StringSink scratch;
    monthly::FitMonthlyElements(2025, 3, JD1, scratch, elements);
    for (auto _ : state) {
        io::StringSink comparisonFile;
        monthly::WriteDailyComparison(2025, 3, JD1, elements, comparisonFile);
        benchmark::DoNotOptimize(comparisonFile.Text().size());
    }
}
BENCHMARK(BM_WriteDailyComparison)->Unit(benchmark::kMicrosecond);

void BM_WholeYear(benchmark::State& state)
{
    StartUp();
    const auto year = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        io::StringSink console, elementFile, comparisonFile;
        monthly::WriteElementFileHeader(year, elementFile);
        monthly::WriteMonths(year, console, elementFile, comparisonFile);
        benchmark::DoNotOptimize(comparisonFile.Text().size());
    }
}
BENCHMARK(BM_WholeYear)->ArgName("year")->Arg(1995)->Arg(2025)->Unit(benchmark::kMillisecond);

// ERFA's Moon (ELP-2000/82 truncated, geocentric, GCRS) for the same instants.
void BM_ErfaMoon98(benchmark::State& state)
{
    double pv[2][3];
    int i = 0;
    for (auto _ : state) {
        eraMoon98(static_cast<double>(Instant(i++ % InstantCount)), 0.0, pv);
        benchmark::DoNotOptimize(pv[0][0]);
    }
}
BENCHMARK(BM_ErfaMoon98);

// ERFA's seven planets (Simon et al. 1994), heliocentric, J2000.
void BM_ErfaPlan94SevenPlanets(benchmark::State& state)
{
    double pv[2][3];
    int i = 0;
    for (auto _ : state) {
        const double jd = static_cast<double>(Instant(i++ % InstantCount));
        for (int planet = 1; planet <= 8; ++planet) {
            if (planet == 3) continue;  // the Earth-Moon barycentre: not a planet of ours
            benchmark::DoNotOptimize(eraPlan94(jd, 0.0, planet, pv));
        }
        benchmark::DoNotOptimize(pv[0][0]);
    }
}
BENCHMARK(BM_ErfaPlan94SevenPlanets);

}  // namespace

BENCHMARK_MAIN();
