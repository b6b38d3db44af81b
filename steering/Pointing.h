#pragma once
// The decisions of a tracker steering a rotator and a radio at the Moon:
// refraction at the station, the azimuth path through the rotator's travel,
// and the Doppler-corrected frequencies. Pure functions of their arguments.

#include <optional>
#include <vector>

#include "hamlib/Devices.h"

namespace steering {

// The air at the station, for refraction.
struct Air {
    double PressureHpa = 1010.0;
    double TemperatureC = 10.0;
};

// The refraction of a body at geometric (airless) elevation h, deg, to add
// to h: Saemundsson's formula R = 1.02' / tan(h + 10.3 / (h + 5.11)) (h in
// degrees), scaled by (P / 1010 hPa) (283 K / (273 K + T)); held at its
// value at -1 deg below that (the Moon is not pointed at there anyway) and
// 0 above 90 deg.
// Check:  at 0 deg, 1010 hPa, 10 C: 0.4830 deg (28.98'); at 10 deg: 0.0901 deg (5.41').
double RefractionDeg(double geometricElevationDeg, const Air& air);

// The azimuth the rotator is sent for a compass azimuth, deg: the same
// direction plus whole turns, within the rotator's travel (min .. max).
// A pass is followed without a swing through the stop when the whole of it
// fits the travel at one choice of turns: PlanPassStart picks it from the
// pass's azimuths ahead (in time order, compass degrees 0 .. 360), the one
// whose start lies nearest the rotator's present azimuth; after that
// FollowAzimuth unwraps each new azimuth next to the last one sent.
struct PassStart {
    double AzimuthDeg = 0.0;  // the first azimuth to send
    bool Fits = true;         // false: no choice keeps the whole pass inside the travel
};
// Check:  a pass from 100 through 180 to 260 deg with a travel of -180 ... 180
//         does not fit (Fits false, starts at 100); with 0 ... 450 and the
//         rotator at 0, it starts at 100; a pass from 300 through 0 to 60
//         with 0 ... 450 starts at 300 (and runs to 420).
PassStart PlanPassStart(const std::vector<double>& passAzimuthsDeg, const hamlib::RotatorLimits& limits,
                        double presentAzimuthDeg);

struct FollowedAzimuth {
    double AzimuthDeg = 0.0;
    bool Swung = false;  // the unwrapped azimuth left the travel: this one is a turn the other way round
};
// The azimuth next to `lastSentDeg` for a compass azimuth: last + the
// shortest turn to it, if inside the travel; else the direction's value
// inside the travel nearest to the last (a swing through the stop).
FollowedAzimuth FollowAzimuth(double lastSentDeg, double compassAzimuthDeg, const hamlib::RotatorLimits& limits);

// The frequency kept fixed in a contact: the transmit frequency (the
// receive frequency follows the Doppler), the receive frequency (the
// transmit frequency is moved so that the signal arrives on it), or the
// frequency at the Moon (each station corrects its own leg: it transmits
// so that the signal reaches the Moon on the frequency, and listens where
// a signal leaving the Moon on it arrives).
enum class Keep { Transmit, Receive, AtMoon };

// The radio's two frequencies, Hz, exact and in whole hertz.
struct RadioFrequencies {
    double ReceiveHz = 0.0;
    double TransmitHz = 0.0;
    long long ReceiveWholeHz = 0;
    long long TransmitWholeHz = 0;
};

// A signal sent from one station to the Moon and back to another (or to
// the same one) arrives at f (1 - (rdot_1 + rdot_2) / c), to first order in
// rdot / c (the second order is below 0.3 Hz at 10 GHz): for the station's
// own echoes both range rates are its own, f (1 - 2 rdot / c).
// Keep::Transmit: transmit `keptHz`, receive keptHz * k; Keep::Receive:
// receive keptHz, transmit keptHz / k, with k = 1 - (rdot + rdotFar) / c;
// Keep::AtMoon: transmit keptHz / k1, receive keptHz * k1, with k1 =
// 1 - rdot / c (the other station's range rate is not needed).
// The whole hertz are the nearest integers.
// Given:  rangeRateKmPerS     the station's range rate to the Moon, km/s, positive receding
//         farRangeRateKmPerS  the other station's (the station's own for echoes), km/s
// Check:  10368e6 Hz kept on transmit, both -0.5 km/s: receive 10368034583.93 Hz, whole 10368034584;
//         kept at the Moon, -0.5 km/s: transmit 10367982708.06 Hz, receive 10368017291.97 Hz.
RadioFrequencies FrequenciesFor(double keptHz, Keep keep, double rangeRateKmPerS, double farRangeRateKmPerS);

}  // namespace steering
