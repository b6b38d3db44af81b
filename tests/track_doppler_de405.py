#!/usr/bin/python3
# The radio frequencies of a Moon contact from DE405 (scripts/de405.py:
# python3-casacore's copy, rotated into TEME with ERFA), computed apart from
# the project's code: for the track's Doppler tests.
#
# Input file, one line per instant:
#   utc_julian_day kept_hz keep(tx|rx|moon) lat lon height_m [partner_lat partner_lon partner_height_m]
# Output, one line each: rx_hz tx_hz (exact, not rounded)
#
# A station is placed on WGS-84 (eraGd2gc) and turned into TEME with GMST
# 1982 of UTC (eraGmst82), velocity omega x r; its range rate is
# rho . (v_moon - v_station) / |rho|. A signal between two stations via
# the Moon arrives at f (1 - (rdot_1 + rdot_2) / c); for echoes both are
# the station's own. Kept at the Moon, each leg is the station's own:
# transmit f / (1 - rdot_1 / c), receive f (1 - rdot_1 / c).
import math
import sys

import erfa
import numpy as np

sys.path.insert(0, sys.argv[2])
import de405  # noqa: E402

C_KM_S = 299792.458
OMEGA = 7.292115146706979e-5


def station_teme(lat, lon, height, utc_jd):
    xyz = erfa.gd2gc(1, math.radians(lon), math.radians(lat), height) / 1000.0
    theta = erfa.gmst82(2400000.5, utc_jd - 2400000.5)
    c, s = math.cos(theta), math.sin(theta)
    r = np.array([xyz[0] * c - xyz[1] * s, xyz[0] * s + xyz[1] * c, xyz[2]])
    v = np.array([-OMEGA * r[1], OMEGA * r[0], 0.0])
    return r, v


def main(path):
    moon = de405.De405Moon()
    out = []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        utc = float(f[0])
        kept = float(f[1])
        tt, _, velocity, teme, _ = de405.moon_at_utc(moon, utc)
        tt1, tt2 = de405.tt_of_utc(utc)
        moon_v = de405.icrf_to_teme(tt1, tt2) @ velocity
        rates = []
        stations = [f[3:6], f[6:9] if len(f) > 6 else f[3:6]]
        for lat, lon, height in (map(float, s) for s in stations):
            r, v = station_teme(lat, lon, height, utc)
            rho = teme - r
            rates.append(float(np.dot(rho, moon_v - v) / np.linalg.norm(rho)))
        k = 1.0 - (rates[0] + rates[1]) / C_KM_S
        if f[2] == "moon":
            own = 1.0 - rates[0] / C_KM_S
            rx, tx = kept * own, kept / own
        else:
            rx, tx = (kept * k, kept) if f[2] == "tx" else (kept, kept / k)
        out.append("%.6f %.6f" % (rx, tx))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
