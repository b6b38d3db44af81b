#pragma once
// A record of one element set as it was read: the mean elements (what the
// formats print, sgp4::ElementSet) with where they were read and the window
// they are meant for. The readers of elements/ return these; the writers take
// the elements alone, and the monthly block its span as well.

#include <optional>
#include <string>
#include <vector>

#include "core/NamedSpan.h"
#include "sgp4/ElementSet.h"

namespace elements {

// The start, stop and step (minutes from epoch) that a line 2 of the
// verification file carries after column 69.
struct PropagationWindow {
    double StartMinutes = 0.0;
    double StopMinutes = 0.0;
    double StepMinutes = 0.0;
};

// The elements, and what is kept beside them. A record is an element set
// (it derives from one), so that it goes wherever the elements alone are
// taken: the propagator, the check, the writers.
struct SetRecord : sgp4::ElementSet {
    std::optional<PropagationWindow> Window;  // verification-file sets only
    std::optional<core::NamedSpan> Span;            // monthly blocks and fitted sets

    std::string SourceFile;  // where the set was read, for messages
    int SourceLine = 0;      // its first line there (1-based); 0 when not read
};

// The limits of a propagation window, the same for a window on the command
// line and one in a file: start and stop within +-1e9 minutes (1900 years),
// a step above 0 and at most 1e9 minutes, the stop not before the start, at
// most core::MaximumSamples steps, and a step no finer than the resolution of
// a double near the window's largest minute (else adding it leaves the minute
// as it was and the steps cannot be told apart).
inline constexpr double MaximumWindowMinutes = 1.0e9;

// The part of a window that breaks a limit, and a reason that names the limit.
enum class WindowField { Start, Stop, Step };
struct WindowFault {
    WindowField Field = WindowField::Start;
    std::string Reason;  // "the stop lies before the start", ...
};
// Nothing when the window keeps every limit.
// Check: {0, 1440, 0} gives Step, "the step must be above 0 ..."; {0, 1440, 120} nothing.
std::optional<WindowFault> CheckWindow(const PropagationWindow& window);

// The minutes from epoch a window is propagated to, as the verification run
// steps it: start, start + step, ... with the steps accumulated (a step that
// is no binary fraction gives the same minutes), the last cut at stop. With
// withEpoch the epoch comes first, and a start at the epoch is not repeated.
// The loop is bounded by the count of steps the window holds, whatever the
// rounding. A window that CheckWindow refuses throws std::invalid_argument.
// Check: {0, 25, 10} without the epoch gives 0, 10, 20, 25; {-10, 10, 10}
// with it gives 0, -10, 0, 10.
std::vector<double> WindowMinutes(const PropagationWindow& window, bool withEpoch);

}  // namespace elements
