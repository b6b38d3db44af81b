#include "cli/TleOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "io/RuntimeError.h"
#include "sgp4/Sgp4.h"
#include "io/TextSink.h"
#include <erfa.h>

namespace tle {

std::string UtcText(double utcJulianDay, int decimals)
{
    // The two parts ERFA takes: the day's 0h and the fraction, so that the
    // fraction keeps its digits. The scale "" is a uniform day of 86400 s:
    // the instants of an element set count no leap seconds.
    const double day = std::floor(utcJulianDay - 0.5) + 0.5;
    int year = 0, month = 0, dayOfMonth = 0, hms[4] = {};
    if (eraD2dtf("", decimals, day, utcJulianDay - day, &year, &month, &dayOfMonth, hms) != 0) return "?";
    char text[48];
    if (decimals > 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%0*d", year, month, dayOfMonth, hms[0], hms[1],
                      hms[2], decimals, hms[3]);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, dayOfMonth, hms[0], hms[1],
                      hms[2]);
    }
    return text;
}

std::string SetLabel(const sgp4::ElementSet& set)
{
    std::string label;
    for (const char c : set.Name) {
        const auto byte = static_cast<unsigned char>(c);
        label += byte < 0x20 || byte == 0x7f || c == ',' || c == '"' || c == '\'' ? ' ' : c;
    }
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label.empty() ? std::to_string(set.CatalogNumber) : label;
}

void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location)
{
    // A name that is, or links to, something other than a regular file (a
    // device such as /dev/stdout, a pipe) is written in place: a new file
    // renamed onto it would replace it.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        app::FileSink sink = app::FileSink::Create(path, location, location, location);
        sink.Write(text);
        sink.Close();
        return;
    }
    // A link to a regular file stays a link: its target is replaced.
    std::string real = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    std::string temporary = real + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw app::RuntimeError{errno, location};
    try {
        app::FileSink(fd, location).Write(text);
        // mkostemp makes the file readable by its owner only; give it the
        // mode a new file of this user would have.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) throw app::RuntimeError{errno, location};
    } catch (const app::RuntimeError&) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), real.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        throw app::RuntimeError{code, location};
    }
}

std::string StopMessage(const std::string& path, const sgp4::ElementSet& set, double minutes, int code)
{
    char minute[40];
    std::snprintf(minute, sizeof minute, "%.8f", minutes);
    return "moonkepler-tle: " + path + ":" + std::to_string(set.SourceLine) + ": set " + SetLabel(set) +
           " stops at minute " + minute + ": error " + std::to_string(code) + ", " + sgp4::Sgp4ErrorText(code) + "\n";
}

std::string DegreeText(double degrees)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", degrees);
    return text;
}

std::string TleSummaryHeader() { return "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc"; }

std::string TleSummaryRow(const sgp4::ElementSet& set, double fromUtc, double toUtc,
                          const tracking::SetCheckResult& result)
{
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    std::string row = SetLabel(set);
    row += '\t' + UtcText(epoch.Day + epoch.Fraction, 3);
    row += '\t' + UtcText(fromUtc, 0);
    row += '\t' + UtcText(toUtc, 0);
    if (result.Rows.empty()) {
        row += "\t-\t-\t-";
    } else {
        row += '\t' + DegreeText(result.MaxErrorDeg);
        row += '\t' + DegreeText(result.RmsErrorDeg);
        row += '\t' + UtcText(result.MaxAtUtcJulianDay, 0);
    }
    return row;
}

std::string TleTableHeader() { return "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km"; }

std::string TleTableRows(const sgp4::ElementSet& set, const tracking::SetCheckResult& result)
{
    const std::string label = SetLabel(set);
    std::string rows;
    char numbers[128];
    for (const tracking::SetCheckRow& row : result.Rows) {
        std::snprintf(numbers, sizeof numbers, ",%.6f,%.6f,%.6f,%.3f", row.Error.ErrorDeg, row.Error.RaErrorDeg,
                      row.Error.DecErrorDeg, row.Error.DistanceErrorKm);
        rows += label + ',' + UtcText(row.UtcJulianDay, 0) + numbers + '\n';
    }
    return rows;
}

plot::PlotGroup PlotGroupOf(const std::string& label, const std::vector<CheckedWindow>& windows)
{
    plot::PlotGroup group;
    group.Label = label;
    std::vector<double> maxima;
    for (const CheckedWindow& w : windows) {
        plot::PlotSet drawn;
        drawn.Name = SetLabel(*w.Set);
        drawn.WindowStartUtcJulianDay = w.FromUtc;
        drawn.WindowEndUtcJulianDay = w.ToUtc;
        for (const tracking::SetCheckRow& row : w.Result->Rows) {
            drawn.Points.push_back({row.UtcJulianDay, row.Error.ErrorDeg});
        }
        group.Sets.push_back(std::move(drawn));
        if (!w.Result->Rows.empty()) maxima.push_back(w.Result->MaxErrorDeg);
    }
    if (!maxima.empty()) {
        std::sort(maxima.begin(), maxima.end());
        const std::size_t n = maxima.size();
        group.MedianMaxErrorDeg = n % 2 == 1 ? maxima[n / 2] : (maxima[n / 2 - 1] + maxima[n / 2]) / 2.0;
        group.WorstMaxErrorDeg = maxima.back();
    }
    return group;
}

void WritePlot(const std::string& path, const std::vector<plot::PlotGroup>& groups)
{
    bool any = false;
    double first = 0.0, last = 0.0;
    for (const plot::PlotGroup& group : groups) {
        for (const plot::PlotSet& set : group.Sets) {
            first = any ? std::min(first, set.WindowStartUtcJulianDay) : set.WindowStartUtcJulianDay;
            last = any ? std::max(last, set.WindowEndUtcJulianDay) : set.WindowEndUtcJulianDay;
            any = true;
        }
    }
    const std::string title = plot::ErrorPlotTitle(first, any ? last : first, "SGP4/SDP4");
    WriteFileWhole(path, plot::ErrorPlotSvg(groups, title), "write " + path);
}

}  // namespace tle
