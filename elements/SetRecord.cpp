// The limits of a propagation window and the minutes it steps through.

#include "elements/SetRecord.h"
#include "core/Units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace elements {

namespace {

// A number as the messages print it: shortest form that reads back, never cut.
std::string NumberText(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value);
    std::string number(text, end.ptr);
    // 1e9 and 1e-7, not 1e+09 and 1e-07.
    const std::size_t e = number.find('e');
    if (e != std::string::npos) {
        std::size_t digits = e + 1;
        if (number[digits] == '+') number.erase(digits, 1);
        if (number[digits] == '-') ++digits;
        while (digits + 1 < number.size() && number[digits] == '0') number.erase(digits, 1);
    }
    return number;
}

}  // namespace

std::optional<WindowFault> CheckWindow(const PropagationWindow& window)
{
    const double from = window.StartMinutes, to = window.StopMinutes, step = window.StepMinutes;
    const std::string limit = NumberText(MaximumWindowMinutes);
    if (!(std::fabs(from) <= MaximumWindowMinutes)) {
        return WindowFault{WindowField::Start, "the start must be a number of minutes from -" + limit + " to " + limit};
    }
    if (!(std::fabs(to) <= MaximumWindowMinutes)) {
        return WindowFault{WindowField::Stop, "the stop must be a number of minutes from -" + limit + " to " + limit};
    }
    if (!(step > 0.0 && step <= MaximumWindowMinutes)) {
        return WindowFault{WindowField::Step, "the step must be above 0 and at most " + limit + " minutes"};
    }
    if (to < from) return WindowFault{WindowField::Stop, "the stop lies before the start"};
    if ((to - from) / step > core::MaximumSamples) {
        return WindowFault{WindowField::Step, "more than " + std::to_string(core::MaximumSamples) +
                                                  " steps from the start to the stop"};
    }
    // The spacing of doubles at the largest minute of the window: a step
    // below it is lost when added, and the stepping would never move.
    const double largest = std::max(std::fabs(from), std::fabs(to));
    const double resolution = std::nextafter(largest, HUGE_VAL) - largest;
    if (step < resolution) {
        return WindowFault{WindowField::Step, "the step is below the resolution of the minutes near " +
                                                  NumberText(largest) + " (" + NumberText(resolution) +
                                                  "): its steps cannot be told apart"};
    }
    return std::nullopt;
}

std::vector<double> WindowMinutes(const PropagationWindow& window, bool withEpoch)
{
    if (const std::optional<WindowFault> fault = CheckWindow(window)) throw std::invalid_argument(fault->Reason);
    const double from = window.StartMinutes, to = window.StopMinutes, step = window.StepMinutes;
    std::vector<double> minutes;
    if (withEpoch) minutes.push_back(0.0);
    if (!withEpoch || from != 0.0) minutes.push_back(from);
    // Each addition moves t by at least half a step (the step is no finer
    // than the resolution), so 2 n + 2 additions always reach the stop; the
    // count bounds the loop even so.
    const auto steps = static_cast<long>(std::ceil((to - from) / step));
    double t = from;
    for (long k = 0; t < to && k <= 2 * steps + 1; ++k) {
        t += step;
        if (t > to) t = to;
        minutes.push_back(t);
    }
    return minutes;
}

}  // namespace elements
