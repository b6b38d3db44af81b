// Fuzz target: the element-set reader over every format (found by content:
// two- and three-line, AMSAT, OMM, monthly blocks; the seed corpus holds each).
// Any input must either read or give ElementSetError whose message is one
// line free of control bytes; every set read must pass the readers' checks
// and propagate to a finite state or an error code; whatever a writer prints
// for it must read back, and rounding to a format twice must give what
// rounding once gave.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "elements/ElementSetText.h"
#include "sgp4/Sgp4.h"

namespace {

// A message as it reaches a terminal: no byte below 0x20 and no DEL.
bool Printable(const std::string& message)
{
    for (const char c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return !message.empty();
}

bool SameElements(const sgp4::ElementSet& a, const sgp4::ElementSet& b)
{
    return a.Name == b.Name && a.CatalogNumber == b.CatalogNumber && a.Classification == b.Classification &&
           a.InternationalDesignator == b.InternationalDesignator && a.EpochYear == b.EpochYear &&
           a.EpochDay == b.EpochDay && a.MeanMotionDot == b.MeanMotionDot && a.MeanMotionDdot == b.MeanMotionDdot &&
           a.BStar == b.BStar && a.EphemerisType == b.EphemerisType && a.ElementSetNumber == b.ElementSetNumber &&
           a.Inclination == b.Inclination && a.RightAscension == b.RightAscension &&
           a.Eccentricity == b.Eccentricity && a.ArgumentOfPerigee == b.ArgumentOfPerigee &&
           a.MeanAnomaly == b.MeanAnomaly && a.MeanMotion == b.MeanMotion &&
           a.RevolutionNumber == b.RevolutionNumber;
}

void CheckFormat(const sgp4::ElementSet& set, elements::TextFormat format)
{
    sgp4::ElementSet once;
    try {
        once = elements::RoundToFormat(set, format);
    } catch (const std::invalid_argument&) {
        return;  // outside what the format can print
    } catch (...) {
        std::abort();  // printed text that does not read back
    }
    try {
        const sgp4::ElementSet twice = elements::RoundToFormat(once, format);
        if (!SameElements(once, twice)) std::abort();
    } catch (...) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool ignore : {false, true}) {
        elements::ReadResult result;
        try {
            result = elements::ReadElementSets(text, "fuzz", elements::ReadOptions{ignore});
        } catch (const elements::ElementSetError& error) {
            if (error.File() != "fuzz" || error.Field().empty() || !Printable(error.what())) std::abort();
            continue;
        }
        if (result.Sets.empty()) std::abort();
        for (const std::string& warning : result.Warnings)
            if (!Printable(warning)) std::abort();
        for (const elements::SetRecord& set : result.Sets) {
            if (!(set.Eccentricity >= 0.0 && set.Eccentricity < 1.0) || !(set.MeanMotion > 0.0)) std::abort();
            if (set.SourceLine < 1 || set.SourceFile != "fuzz") std::abort();
            if (set.Span && (set.Span->Days < 1 || set.Span->Month < 1 || set.Span->Month > 12)) std::abort();
            const sgp4::Sgp4Propagator propagator(set);
            for (const double minutes : {0.0, 1440.0, -43200.0}) {
                const sgp4::StateVector state = propagator.Propagate(minutes);
                if (state.Error == sgp4::NoError)
                    for (int i = 0; i < 3; ++i)
                        if (!std::isfinite(state.Position[i]) || !std::isfinite(state.Velocity[i])) std::abort();
            }
            for (const auto format : {elements::TextFormat::TwoLine, elements::TextFormat::Amsat, elements::TextFormat::Omm,
                                      elements::TextFormat::MonthlyElements})
                CheckFormat(set, format);
        }
    }
    return 0;
}
