#!/usr/bin/python3
# PyEphem (python3-ephem) as a second tracker: reads element sets with
# ephem.readtle (its own SGP4/SDP4, elements kept in single precision) and
# prints the azimuth and elevation it gives at stations and UTC instants.
#
# Input file, blocks separated by empty lines:
#   three lines: the set's name, line 1, line 2
#   then one line per sample: latitude_deg longitude_deg height_m utc_julian_day
# Output: one line per sample, in input order: azimuth_deg elevation_deg
#
# Refraction is off (pressure 0). PyEphem dates are UTC, counted from
# 1899 December 31 12h (Julian Day 2415020).
import math
import sys

import ephem


def main(path):
    with open(path) as f:
        blocks = f.read().strip("\n").split("\n\n")
    out = []
    for block in blocks:
        lines = block.split("\n")
        body = ephem.readtle(lines[0], lines[1], lines[2])
        for sample in lines[3:]:
            lat, lon, height, jd = (float(x) for x in sample.split())
            observer = ephem.Observer()
            observer.lat = math.radians(lat)
            observer.lon = math.radians(lon)
            observer.elevation = height
            observer.pressure = 0.0
            observer.date = ephem.Date(jd - 2415020.0)
            body.compute(observer)
            out.append("%.9f %.9f" % (math.degrees(body.az), math.degrees(body.alt)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
