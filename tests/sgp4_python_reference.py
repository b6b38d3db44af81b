"""Reference positions from python3-sgp4 (WGS-72, improved mode) for the
SGP4/SDP4 comparison test, using the library only through its public API.

Input (argument 1): one set per line, whitespace-separated:
  id  epoch(days from 1950 Jan 0.0 UTC)  bstar(1/earth radii)  eccentricity
  perigee(deg)  inclination(deg)  mean_anomaly(deg)  mean_motion(rev/day)
  node(deg)  t1 t2 ... (minutes from epoch)
Output: one line per set and time:
  id  t  error  x y z (km, TEME)  vx vy vz (km/s, TEME), reals as repr().
Exits with status 2 when the module is missing.
"""
import math
import sys

try:
    from sgp4.api import Satrec, WGS72
except ImportError as error:
    sys.stderr.write("python3-sgp4 is not importable: %s\n" % error)
    sys.exit(2)

DEGREE = math.pi / 180.0
REV_PER_DAY = 1440.0 / (2.0 * math.pi)  # (rev/day) per (rad/min)


def main(path):
    with open(path) as source:
        for line in source:
            fields = line.split()
            if not fields:
                continue
            ident = fields[0]
            epoch, bstar, ecc, perigee, incl, anomaly, motion, node = (float(x) for x in fields[1:9])
            sat = Satrec()
            sat.sgp4init(WGS72, 'i', 1, epoch, bstar, 0.0, 0.0, ecc, perigee * DEGREE, incl * DEGREE,
                         anomaly * DEGREE, motion / REV_PER_DAY, node * DEGREE)
            for t in (float(x) for x in fields[9:]):
                error, r, v = sat.sgp4_tsince(t)
                values = " ".join(repr(float(x)) for x in tuple(r) + tuple(v))
                print("%s %r %d %s" % (ident, t, error, values))


if __name__ == "__main__":
    main(sys.argv[1])
