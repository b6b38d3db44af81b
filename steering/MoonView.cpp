#include "steering/MoonView.h"

namespace steering {

namespace {

// The nodes cover a day and a half back and three days ahead of the instant
// that made them, so that a pass looked at a day ahead and the instants
// before it share them; they are made again when an instant falls outside.
constexpr double BackDays = 1.5;
constexpr double AheadDays = 3.0;

}  // namespace

tracking::MoonState MoonView::StateAt(double utcJulianDay)
{
    if (!Nodes_ || !(utcJulianDay >= From_ && utcJulianDay <= To_)) {
        From_ = utcJulianDay - BackDays;
        To_ = utcJulianDay + AheadDays;
        Nodes_ = std::make_unique<tracking::ElpMoonNodes>(std::vector<tracking::UtcWindow>{{From_, To_, 0.0}}, 1);
    }
    return Nodes_->At(utcJulianDay);
}

tracking::TopocentricView MoonView::From(const tracking::Station& station, const tracking::MoonState& moon) const
{
    return tracking::ViewFromStation(station, moon.UtcJulianDay, moon.Position, moon.Velocity);
}

}  // namespace steering
