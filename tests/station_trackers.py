#!/usr/bin/python3
# Two trackers read element sets fitted for a station: PyEphem
# (python3-ephem, ephem.readtle) and skyfield (python3-skyfield,
# EarthSatellite), and give the Moon's azimuth, elevation and range rate
# there at the instants of a `moonkepler-tle check --site --table` file.
#
#   station_trackers.py SETS TABLE LAT LON HEIGHT_M
#
# SETS: three-line sets (name, line 1, line 2), the names those of the
# table's set column. TABLE: the table's rows, the header first; the rows
# whose topocentric columns are "-" are left out.
# Output: one line per row used, tab-separated:
#   set, utc, PyEphem azimuth, elevation (deg), range rate (m/s),
#   skyfield azimuth, elevation (deg), range rate (m/s)
# Azimuth from north through east; range rate positive when receding.
#
# The instants are UTC, and each tracker turns the Earth with UT1 = UTC, as
# check takes it. PyEphem takes its dates as UT for the sidereal time (its
# delta T only for the bodies of its own theories); refraction is off
# (pressure 0), and its view of a satellite is geometric, without light
# time. Skyfield's timescale is given the constant delta T = TT - UT1 =
# 69.184 s, which makes UT1 = UTC while TAI - UTC is 37 s (2017 on): the
# script checks that its UT1 - UTC is zero at every instant. Skyfield's
# (satellite - station).at(t) is geometric too; its altaz() has no
# refraction; the range rate is the relative velocity along the line of
# sight (station velocity with the Earth's rotation).
import math
import sys

import ephem
from skyfield.api import EarthSatellite, load, wgs84


def read_sets(path):
    lines = [line for line in open(path).read().splitlines() if line.strip()]
    return {lines[i]: (lines[i + 1], lines[i + 2]) for i in range(0, len(lines) - 2, 3)}


def main(sets_path, table_path, lat, lon, height):
    lat, lon, height = float(lat), float(lon), float(height)
    sets = read_sets(sets_path)
    ts = load.timescale(delta_t=69.184)
    station = wgs84.latlon(lat, lon, elevation_m=height)
    observer = ephem.Observer()
    observer.lat = math.radians(lat)
    observer.lon = math.radians(lon)
    observer.elevation = height
    observer.pressure = 0.0
    pyephem = {name: ephem.readtle(name, l1, l2) for name, (l1, l2) in sets.items()}
    skyfield = {name: EarthSatellite(l1, l2, name, ts) for name, (l1, l2) in sets.items()}

    rows = open(table_path).read().splitlines()
    header = rows[0].split(",")
    topo = header.index("topo_error_deg")
    out = []
    for row in rows[1:]:
        fields = row.split(",")
        if fields[topo] == "-":
            continue
        name, utc = fields[0], fields[1]
        y, mo, d = int(utc[0:4]), int(utc[5:7]), int(utc[8:10])
        h, mi, s = int(utc[11:13]), int(utc[14:16]), float(utc[17:])

        observer.date = ephem.Date((y, mo, d, h, mi, s))
        body = pyephem[name]
        body.compute(observer)
        e_az, e_el, e_rate = math.degrees(body.az), math.degrees(body.alt), body.range_velocity

        t = ts.utc(y, mo, d, h, mi, s)
        if abs(float(t.dut1)) > 1e-6:
            sys.exit("skyfield's UT1 - UTC is %g s at %s, not 0" % (float(t.dut1), utc))
        view = (skyfield[name] - station).at(t)
        alt, az, _ = view.altaz()
        r, v = view.position.km, view.velocity.km_per_s
        s_rate = sum(r[i] * v[i] for i in range(3)) / math.sqrt(sum(x * x for x in r)) * 1000.0

        out.append("%s\t%s\t%.9f\t%.9f\t%.6f\t%.9f\t%.9f\t%.6f"
                   % (name, utc, e_az, e_el, e_rate, az.degrees, alt.degrees, s_rate))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:6])
