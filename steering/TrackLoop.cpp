#include "steering/TrackLoop.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <poll.h>

#include "hamlib/Devices.h"
#include "steering/MoonView.h"
#include "steering/TrackClock.h"

namespace steering {

namespace {

using hamlib::Reply;
using Steady = std::chrono::steady_clock;

constexpr const char* ProgramName = "moonkepler-ephem";

// The travel assumed by --dry-run, which has no daemon to ask, and for a
// daemon that gives none: one turn from north, the travel of most rotators.
constexpr hamlib::RotatorLimits OneTurnLimits{0.0, 360.0, 0.0, 90.0};

// How far ahead a pass is followed to choose its azimuth path, and the step.
constexpr double PassSpanDays = 1.0;
constexpr double PassStepDays = 1.0 / 1440.0;

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// One row of the log; an absent value leaves its column empty.
struct LogRow {
    double Utc = 0.0;
    std::optional<double> Azimuth, Elevation, RangeRateMPerS;
    std::optional<long long> ReceiveHz, TransmitHz;
    std::string Reply;
    std::string Command;
};

void WriteRow(io::TextSink& log, const LogRow& row)
{
    std::string line = IsoUtc(row.Utc);
    line += '\t' + (row.Azimuth ? Fixed(*row.Azimuth, 3) : "");
    line += '\t' + (row.Elevation ? Fixed(*row.Elevation, 3) : "");
    line += '\t' + (row.RangeRateMPerS ? Fixed(*row.RangeRateMPerS, 4) : "");
    line += '\t' + (row.ReceiveHz ? std::to_string(*row.ReceiveHz) : "");
    line += '\t' + (row.TransmitHz ? std::to_string(*row.TransmitHz) : "");
    line += '\t' + row.Reply;
    line += '\t' + row.Command;
    log.Write(line + "\n");
}

// One daemon: its connection, kept open, tried again with a backoff when
// lost; in a dry run every command is taken without being sent.
class Device {
public:
    Device(const char* daemon, const std::optional<hamlib::ResolvedEndpoint>& endpoint, bool dryRun,
           std::chrono::milliseconds timeout, int stopFd, io::TextSink& messages)
        : Daemon_(daemon), DryRun_(dryRun), Messages_(messages)
    {
        if (endpoint) Connection_.emplace(*endpoint, timeout, stopFd);
    }

    bool Present() const { return DryRun_ || Connection_.has_value(); }
    bool Open() const { return DryRun_ || (Connection_ && Connection_->IsOpen()); }

    // Connected, trying again when a try is due; `fresh` when this call
    // connected (or, in a dry run, on the first call).
    bool Ready(bool& fresh)
    {
        fresh = false;
        if (DryRun_) {
            fresh = !Started_;
            Started_ = true;
            return true;
        }
        if (!Connection_) return false;
        if (Connection_->IsOpen()) return true;
        const Steady::time_point now = Steady::now();
        if (!Backoff_.Due(now)) return false;
        if (const std::optional<std::string> failure = Connection_->Open()) {
            if (Backoff_.Failures() == 0) Message("cannot connect (" + *failure + "); trying again");
            Backoff_.Failed(now);
            return false;
        }
        Message(Started_ ? "connected again" : "connected");
        Started_ = true;
        fresh = true;
        return true;
    }

    // The command's reply; in a dry run an empty success.
    Reply Ask(const std::string& command)
    {
        if (DryRun_) {
            Reply reply;
            reply.Result = Reply::Outcome::Done;
            return reply;
        }
        Reply reply = Connection_->Ask(command);
        // The backoff starts again only once a command got its answer: a
        // daemon that takes connections but answers nothing, or garbage,
        // is tried less and less often.
        if (reply.Ok() || reply.Result == Reply::Outcome::Refused) {
            Backoff_.Reset();
        } else if (reply.Result != Reply::Outcome::Interrupted) {
            Backoff_.Failed(Steady::now());
        }
        if (reply.Result == Reply::Outcome::Refused)
            Message("'" + command + "' refused: " + reply.Summary());
        else if (!reply.Ok() && reply.Result != Reply::Outcome::Interrupted)
            Message("'" + command + "': " + reply.Summary() + " (" + reply.Text + "); connecting again");
        return reply;
    }

    // The log's reply column: empty in a dry run.
    std::string ReplyText(const Reply& reply) const { return DryRun_ ? "" : reply.Summary(); }

    // When the next try of a lost daemon is due, if one is.
    std::optional<Steady::time_point> RetryAt() const
    {
        if (DryRun_ || !Connection_ || Connection_->IsOpen()) return std::nullopt;
        return Backoff_.Next();
    }

    // Closes a connection whose daemon answered what cannot be used.
    void Drop()
    {
        if (Connection_) Connection_->Close();
        Backoff_.Failed(Steady::now());
    }
    void StopWaking()
    {
        if (Connection_) Connection_->SetWakeFd(-1);
    }
    bool DryRun() const { return DryRun_; }

    // One line on standard error; the same line again only after another
    // (a query refused every interval is said once).
    void Message(const std::string& text)
    {
        std::string where = Daemon_;
        if (Connection_) where += " " + Connection_->Name().Host + ":" + std::to_string(Connection_->Name().Port);
        std::string line = std::string(ProgramName) + ": " + where + ": " + text + "\n";
        if (line == LastMessage_) return;
        Messages_.Write(line);
        LastMessage_ = std::move(line);
    }

private:
    const char* Daemon_;
    bool DryRun_;
    io::TextSink& Messages_;
    std::optional<hamlib::Connection> Connection_;
    hamlib::Backoff Backoff_;
    bool Started_ = false;
    std::string LastMessage_;
};

struct Sent {
    double AzimuthDeg = 0.0;
    double ElevationDeg = 0.0;
};

class Track {
public:
    Track(const TrackSettings& settings, io::TextSink& log, io::TextSink& messages, int stopFd)
        : S_(settings), Log_(log), StopFd_(stopFd),
          Clock_(settings.ClockFromUtcJulianDay ? TrackClock::Simulated(*settings.ClockFromUtcJulianDay, settings.ClockRate)
                                                : TrackClock::System()),
          Rotator_("rotctld", settings.Rotator, settings.DryRun, settings.ReplyTimeout, stopFd, messages),
          Radio_("rigctld", settings.Radio, settings.DryRun && settings.FrequencyHz.has_value(),
                 settings.ReplyTimeout, stopFd, messages)
    {
    }

    int Run()
    {
        Log_.Write(std::string(TrackLogHeader()) + "\n");
        double nextTick = Clock_.NowJulianDay();
        while (true) {
            const double now = Clock_.NowJulianDay();
            if (S_.UntilUtcJulianDay && now >= *S_.UntilUtcJulianDay) break;
            if (now >= nextTick) {
                nextTick += S_.IntervalSeconds / 86400.0;
                if (nextTick < now) nextTick = now;  // fallen behind: no burst of ticks
            }
            if (Stopped()) break;
            SteerRotator();
            if (Stopped()) break;
            SteerRadio();
            if (!WaitUntil(nextTick)) break;
        }
        Finish();
        return 0;
    }

private:
    bool Stopped() const
    {
        if (StopFd_ < 0) return false;
        pollfd fd = {StopFd_, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
    }

    // Sleeps until the clock reads `tick`, a lost daemon is due to be tried
    // again or the track is stopped (false).
    bool WaitUntil(double tick)
    {
        Steady::time_point wake = Clock_.RealTimeOf(tick);
        if (S_.UntilUtcJulianDay) wake = std::min(wake, Clock_.RealTimeOf(*S_.UntilUtcJulianDay));
        // A try that is due but was not made (the radio while the Moon is
        // down) waits for the next interval: no spinning.
        const Steady::time_point now = Steady::now();
        for (const Device* device : {&Rotator_, &Radio_}) {
            if (const auto retry = device->RetryAt(); retry && *retry > now) wake = std::min(wake, *retry);
        }
        while (true) {
            // At most a minute a poll: a slow clock's interval may be longer than an int of milliseconds.
            const long long left = std::min<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(wake - Steady::now()).count(), 60000);
            pollfd fd = {StopFd_, POLLIN, 0};
            const int count = ::poll(&fd, StopFd_ >= 0 ? 1 : 0, left > 0 ? static_cast<int>(left) + 1 : 0);
            if (count > 0) return false;
            if (Steady::now() >= wake || left <= 0) return true;
        }
    }

    bool MoonVisible(const tracking::TopocentricView& view) const { return PointedElevation(view) >= S_.MinElevationDeg; }

    double PointedElevation(const tracking::TopocentricView& view) const
    {
        return view.ElevationDeg + (S_.Refraction ? RefractionDeg(view.ElevationDeg, *S_.Refraction) : 0.0);
    }

    // The compass azimuths of the pass from `now` until the Moon sets below
    // the minimum elevation (a day at most), a minute apart.
    std::vector<double> PassAzimuths(double now)
    {
        std::vector<double> azimuths;
        for (double t = now; t <= now + PassSpanDays; t += PassStepDays) {
            const tracking::TopocentricView view = Moon_.From(S_.Site, Moon_.StateAt(t));
            if (!MoonVisible(view) && !azimuths.empty()) break;
            azimuths.push_back(view.AzimuthDeg);
        }
        return azimuths;
    }

    // Sends one rotator command and logs it; false when the daemon is lost.
    bool Point(double utc, double azimuth, double elevation)
    {
        const std::string command = hamlib::SetPositionCommand(azimuth, elevation);
        const Reply reply = Rotator_.Ask(command);
        if (reply.Result == Reply::Outcome::Interrupted) return false;
        LogRow row;
        row.Utc = utc;
        row.Azimuth = azimuth;
        row.Elevation = elevation;
        row.Reply = Rotator_.ReplyText(reply);
        row.Command = command;
        WriteRow(Log_, row);
        if (reply.Ok() || reply.Result == Reply::Outcome::Refused) LastSent_ = Sent{azimuth, elevation};
        return reply.Ok() || reply.Result == Reply::Outcome::Refused;
    }

    void SteerRotator()
    {
        if (!Rotator_.Present()) return;
        bool fresh = false;
        if (!Rotator_.Ready(fresh)) return;
        if (fresh) {
            LastSent_.reset();
            LastLook_.reset();
            PassPlanned_ = false;
            Parked_ = false;
            Limits_ = ReadLimits();
        }
        // No travel known (the daemon lost, or its limits unreadable): nothing is sent.
        if (!Limits_) return;
        double now = Clock_.NowJulianDay();
        tracking::TopocentricView view = Moon_.From(S_.Site, Moon_.StateAt(now));
        if (MoonVisible(view)) {
            std::optional<double> reference = LastSent_ ? std::optional<double>(LastSent_->AzimuthDeg) : std::nullopt;
            if (!PassPlanned_) {
                const PassStart start = PlanPassStart(PassAzimuths(now), *Limits_, PresentAzimuth());
                if (!start.Fits)
                    Rotator_.Message("the pass does not fit the rotator's travel (" + Fixed(Limits_->MinAzimuthDeg, 1) +
                                     " .. " + Fixed(Limits_->MaxAzimuthDeg, 1) + " deg): it will swing once");
                reference = start.AzimuthDeg;
                PassPlanned_ = true;
                // The plan took a while (tens of milliseconds): the Moon
                // is taken again at the instant the command goes out.
                now = Clock_.NowJulianDay();
                view = Moon_.From(S_.Site, Moon_.StateAt(now));
            }
            const FollowedAzimuth followed = FollowAzimuth(reference.value_or(view.AzimuthDeg), view.AzimuthDeg, *Limits_);
            if (followed.Swung) Rotator_.Message("azimuth beyond the rotator's stop: swinging round");
            const double azimuth = followed.AzimuthDeg;
            const double elevation = ElevationToSend(view);
            // Sent when the Moon is past the tolerance now or will be by the
            // next interval, so that the rotator is never more than the
            // tolerance behind between two intervals.
            // The next look comes an interval on, or later when the last
            // one came late (slow replies, a fast simulated clock).
            const double aheadDays = std::fmax(S_.IntervalSeconds / 86400.0, LastLook_ ? now - *LastLook_ : 0.0);
            LastLook_ = now;
            bool moved = !LastSent_ || S_.ToleranceDeg == 0.0 || Beyond(azimuth, elevation);
            if (!moved) {
                const tracking::TopocentricView ahead = Moon_.From(S_.Site, Moon_.StateAt(now + aheadDays));
                moved = Beyond(FollowAzimuth(LastSent_->AzimuthDeg, ahead.AzimuthDeg, *Limits_).AzimuthDeg,
                               ElevationToSend(ahead));
            }
            if (moved && !Point(now, azimuth, elevation)) return;
            Parked_ = false;
        } else {
            PassPlanned_ = false;
            LastLook_.reset();
            if (S_.Park && !Parked_) {
                if (!Point(now, S_.Park->AzimuthDeg, S_.Park->ElevationDeg)) return;
                Parked_ = true;
            }
        }
        // Asked every interval: a lost daemon shows at once, and the dummy
        // rotator moves only when asked.
        if (!Rotator_.DryRun()) Rotator_.Ask("p");
    }

    // The pointed elevation inside the rotator's travel.
    double ElevationToSend(const tracking::TopocentricView& view) const
    {
        return std::fmin(std::fmax(PointedElevation(view), Limits_->MinElevationDeg), Limits_->MaxElevationDeg);
    }

    // Farther than the tolerance from the last position sent, on either axis.
    bool Beyond(double azimuth, double elevation) const
    {
        return std::fabs(azimuth - LastSent_->AzimuthDeg) > S_.ToleranceDeg ||
               std::fabs(elevation - LastSent_->ElevationDeg) > S_.ToleranceDeg;
    }

    std::optional<hamlib::RotatorLimits> ReadLimits()
    {
        if (Rotator_.DryRun()) return OneTurnLimits;
        const Reply reply = Rotator_.Ask("\\dump_state");
        // A daemon that refuses the command, or answers it without limits,
        // gives no travel: one turn is taken, the travel of most rotators.
        const bool noLimits = reply.Ok() && !reply.Field("Minimum Azimuth") && !reply.Field("Maximum Azimuth") &&
                              !reply.Field("Minimum Elevation") && !reply.Field("Maximum Elevation");
        if (reply.Result == Reply::Outcome::Refused || noLimits) {
            Rotator_.Message("no travel from the daemon: taking 0.0 .. 360.0 deg azimuth, 0.0 .. 90.0 deg elevation");
            return OneTurnLimits;
        }
        if (!reply.Ok()) return std::nullopt;
        const std::optional<hamlib::RotatorLimits> limits = hamlib::ParseRotatorLimits(reply);
        if (!limits) {
            Rotator_.Message("no azimuth and elevation limits in \\dump_state: '" + reply.Text + "'");
            Rotator_.Drop();
        } else {
            Rotator_.Message("travel " + Fixed(limits->MinAzimuthDeg, 1) + " .. " + Fixed(limits->MaxAzimuthDeg, 1) +
                             " deg azimuth, " + Fixed(limits->MinElevationDeg, 1) + " .. " +
                             Fixed(limits->MaxElevationDeg, 1) + " deg elevation");
        }
        return limits;
    }

    double PresentAzimuth()
    {
        if (LastSent_) return LastSent_->AzimuthDeg;
        if (Rotator_.DryRun()) return 0.0;
        const Reply reply = Rotator_.Ask("p");
        const std::optional<hamlib::RotatorPosition> position = hamlib::ParseRotatorPosition(reply);
        return position ? position->AzimuthDeg : 0.0;
    }

    bool Tune(double utc, const std::string& command, double rangeRateKmPerS, std::optional<long long> rx,
              std::optional<long long> tx)
    {
        const Reply reply = Radio_.Ask(command);
        if (reply.Result == Reply::Outcome::Interrupted) return false;
        LogRow row;
        row.Utc = utc;
        if (rx || tx) row.RangeRateMPerS = rangeRateKmPerS * 1000.0;
        row.ReceiveHz = rx;
        row.TransmitHz = tx;
        row.Reply = Radio_.ReplyText(reply);
        row.Command = command;
        WriteRow(Log_, row);
        return reply.Ok() || reply.Result == Reply::Outcome::Refused;
    }

    // The radio's frequencies now, and the station's range rate.
    struct Tuning {
        double Utc = 0.0;
        double RangeRateKmPerS = 0.0;
        RadioFrequencies Frequencies;
        bool Visible = false;  // the Moon above the station's minimum and the partner's horizon
    };
    Tuning TuningNow()
    {
        Tuning t;
        t.Utc = Clock_.NowJulianDay();
        const tracking::MoonState moon = Moon_.StateAt(t.Utc);
        const tracking::TopocentricView view = Moon_.From(S_.Site, moon);
        std::optional<tracking::TopocentricView> far;
        if (S_.Partner) far = Moon_.From(*S_.Partner, moon);
        t.Visible = MoonVisible(view) && !(far && far->ElevationDeg < 0.0);
        t.RangeRateKmPerS = view.RangeRateKmPerS;
        t.Frequencies = FrequenciesFor(*S_.FrequencyHz, S_.Kept, view.RangeRateKmPerS,
                                       far ? far->RangeRateKmPerS : view.RangeRateKmPerS);
        return t;
    }

    // The frequency the radio is tuned to for an antenna frequency, Hz: the
    // same, or behind a transverter the distance from its local oscillator
    // (below the antenna frequency or above it).
    long long RadioHz(long long antennaHz) const
    {
        return S_.TransverterHz ? std::llabs(antennaHz - *S_.TransverterHz) : antennaHz;
    }

    void SteerRadio()
    {
        if (!S_.FrequencyHz || !Radio_.Present()) return;
        if (!TuningNow().Visible) return;
        bool fresh = false;
        if (!Radio_.Ready(fresh)) return;
        if (fresh) {
            SplitOn_ = false;
            LastRx_.reset();
            LastTx_.reset();
        }
        bool sent = false;
        if (!SplitOn_) {
            if (!Tune(Clock_.NowJulianDay(), hamlib::SplitOnCommand(), 0.0, std::nullopt, std::nullopt) ||
                !Radio_.Open())
                return;
            SplitOn_ = sent = true;
        }
        // Each frequency is computed for the instant it is sent (a set
        // costs a radio tens of milliseconds).
        for (const bool receive : {true, false}) {
            const Tuning t = TuningNow();
            const long long hz = receive ? t.Frequencies.ReceiveWholeHz : t.Frequencies.TransmitWholeHz;
            std::optional<long long>& last = receive ? LastRx_ : LastTx_;
            if (last == hz) continue;
            // Whatever the radio would take, only a frequency above 0 is sent.
            const long long radioHz = RadioHz(hz);
            if (hz <= 0 || radioHz <= 0) {
                Radio_.Message("frequency not above 0 Hz: nothing sent");
                return;
            }
            const std::string command =
                receive ? hamlib::SetFrequencyCommand(radioHz) : hamlib::SetSplitFrequencyCommand(radioHz);
            if (!Tune(t.Utc, command, t.RangeRateKmPerS, receive ? std::optional<long long>(hz) : std::nullopt,
                      receive ? std::nullopt : std::optional<long long>(hz)) ||
                !Radio_.Open())
                return;
            last = hz;
            sent = true;
        }
        // Nothing to change: asked what it is tuned to, so that a lost
        // daemon, or a radio retuned by hand, shows at once.
        if (!sent && !Radio_.DryRun()) {
            const std::optional<long long> tuned = hamlib::ParseFrequency(Radio_.Ask("f"));
            if (tuned && LastRx_ && *tuned != RadioHz(*LastRx_)) {
                Radio_.Message("tuned to " + std::to_string(*tuned) + " Hz by someone else: tuning again");
                LastRx_.reset();
                LastTx_.reset();
                SplitOn_ = false;
            }
        }
    }

    void Finish()
    {
        if (!S_.Park || Parked_ || !Rotator_.Present() || !Rotator_.Open()) return;
        Rotator_.StopWaking();
        Point(Clock_.NowJulianDay(), S_.Park->AzimuthDeg, S_.Park->ElevationDeg);
    }

    const TrackSettings& S_;
    io::TextSink& Log_;
    int StopFd_;
    TrackClock Clock_;
    Device Rotator_, Radio_;
    MoonView Moon_;
    std::optional<hamlib::RotatorLimits> Limits_;
    std::optional<Sent> LastSent_;
    std::optional<double> LastLook_;  // the clock's UTC of the last look at a Moon above the minimum
    bool PassPlanned_ = false;
    bool Parked_ = false;
    bool SplitOn_ = false;
    std::optional<long long> LastRx_, LastTx_;
};

}  // namespace

const char* TrackLogHeader() { return "utc\tazimuth_deg\televation_deg\trange_rate_m_s\trx_hz\ttx_hz\treply\tcommand"; }

int RunTrack(const TrackSettings& settings, io::TextSink& log, io::TextSink& messages, int stopFd)
{
    Track track(settings, log, messages, stopFd);
    return track.Run();
}

}  // namespace steering
