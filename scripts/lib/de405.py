"""DE405's geocentric Moon, read from casacore's copy of the ephemeris.

casacore-data-jpl-de405 holds DE405 as a casacore table (python3-casacore
reads it): one row per 32-day record, column MJD its first TDB day, column x
the record's Chebyshev coefficients as JPL lays them out, without the two
dates. The Moon is geocentric, km, in the ICRF (DE405's frame), 13
coefficients per axis in each of 8 sub-intervals of 4 days, from offset 438.
The table covers 1959 Dec 10 to 2060 Jan 23 (TDB).
"""

import math

import erfa
import numpy as np
from casacore import tables

TABLE = "/usr/share/casacore/data/ephemerides/DE405"
MOON_OFFSET = 438
MOON_COEFFICIENTS = 13
MOON_SUBINTERVALS = 8
RECORD_DAYS = 32.0


class De405Moon:
    def __init__(self, path=TABLE):
        table = tables.table(path, ack=False)
        self.mjd = np.asarray(table.getcol("MJD"), dtype=float)
        self.records = np.asarray(table.getcol("x"), dtype=float)
        table.close()

    def state(self, tdb1, tdb2):
        """Geocentric Moon at TDB = tdb1 + tdb2 (Julian Day): km and km/s, ICRF."""
        mjd = (tdb1 - 2400000.5) + tdb2
        row = int(np.searchsorted(self.mjd, mjd, "right")) - 1
        if row < 0 or mjd > self.mjd[-1] + RECORD_DAYS:
            raise ValueError("DE405: MJD %.5f lies outside the table" % mjd)
        days = RECORD_DAYS / MOON_SUBINTERVALS
        within = mjd - self.mjd[row]
        sub = min(int(within // days), MOON_SUBINTERVALS - 1)
        x = 2.0 * (within - sub * days) / days - 1.0
        base = MOON_OFFSET + sub * 3 * MOON_COEFFICIENTS
        position, velocity = np.zeros(3), np.zeros(3)
        for axis in range(3):
            c = self.records[row, base + axis * MOON_COEFFICIENTS: base + (axis + 1) * MOON_COEFFICIENTS]
            position[axis] = np.polynomial.chebyshev.chebval(x, c)
            derivative = np.polynomial.chebyshev.chebder(c)
            velocity[axis] = np.polynomial.chebyshev.chebval(x, derivative) * 2.0 / (days * 86400.0)
        return position, velocity


def tt_of_utc(utc_jd):
    """TT as two parts (2400000.5, MJD fraction) of a UTC Julian Day, from eraDat + 32.184 s."""
    year, month, day, fraction = erfa.jd2cal(utc_jd, 0.0)
    seconds = erfa.dat(year, month, day, fraction) + 32.184
    return 2400000.5, (utc_jd - 2400000.5) + seconds / 86400.0


def icrf_to_teme(tt1, tt2):
    """r_TEME = R3(EqE) N P B r_ICRF: the IAU 2000 frame bias, the IAU 1976
    precession, the IAU 1980 nutation with the IAU 1980 obliquity, and the
    equation of the equinoxes of 1994."""
    bias, _, _ = erfa.bp00(tt1, tt2)
    precession = erfa.pmat76(tt1, tt2)
    dpsi, deps = erfa.nut80(tt1, tt2)
    nutation = erfa.numat(erfa.obl80(tt1, tt2), dpsi, deps)
    e = erfa.eqeq94(tt1, tt2)
    r3 = np.array([[math.cos(e), math.sin(e), 0.0], [-math.sin(e), math.cos(e), 0.0], [0.0, 0.0, 1.0]])
    return r3 @ nutation @ precession @ bias


def moon_at_utc(de405, utc_jd):
    """(TT JD, ICRF km, ICRF km/s, TEME km, radial velocity km/s) at a UTC Julian Day; TDB = TT + eraDtdb."""
    tt1, tt2 = tt_of_utc(utc_jd)
    tdb2 = tt2 + erfa.dtdb(tt1, tt2, 0.0, 0.0, 0.0, 0.0) / 86400.0
    position, velocity = de405.state(tt1, tdb2)
    teme = icrf_to_teme(tt1, tt2) @ position
    radial = float(np.dot(position, velocity) / np.linalg.norm(position))
    return tt1 + tt2, position, velocity, teme, radial


def states(de405, tdb1, tdb2):
    """Geocentric Moon at arrays of TDB Julian Days tdb1 + tdb2: (n, 3) km and km/s, ICRF."""
    mjd = (np.asarray(tdb1, dtype=float) - 2400000.5) + np.asarray(tdb2, dtype=float)
    rows = np.searchsorted(de405.mjd, mjd, "right") - 1
    if np.any(rows < 0) or np.any(mjd > de405.mjd[-1] + RECORD_DAYS):
        raise ValueError("DE405: an instant lies outside the table")
    days = RECORD_DAYS / MOON_SUBINTERVALS
    within = mjd - de405.mjd[rows]
    sub = np.minimum((within // days).astype(int), MOON_SUBINTERVALS - 1)
    x = 2.0 * (within - sub * days) / days - 1.0
    # Chebyshev polynomials T_k(x) and their derivatives, k = 0 .. 12.
    t = np.zeros((MOON_COEFFICIENTS, x.size))
    dt = np.zeros((MOON_COEFFICIENTS, x.size))
    t[0], t[1] = 1.0, x
    dt[1] = 1.0
    for k in range(2, MOON_COEFFICIENTS):
        t[k] = 2.0 * x * t[k - 1] - t[k - 2]
        dt[k] = 2.0 * t[k - 1] + 2.0 * x * dt[k - 1] - dt[k - 2]
    position = np.zeros((x.size, 3))
    velocity = np.zeros((x.size, 3))
    for axis in range(3):
        first = MOON_OFFSET + sub * 3 * MOON_COEFFICIENTS + axis * MOON_COEFFICIENTS
        c = de405.records[rows[:, None], first[:, None] + np.arange(MOON_COEFFICIENTS)[None, :]]
        position[:, axis] = np.einsum("nk,kn->n", c, t)
        velocity[:, axis] = np.einsum("nk,kn->n", c, dt) * 2.0 / (days * 86400.0)
    return position, velocity


def moon_at_utc_array(de405, utc_jd):
    """As moon_at_utc for an array of UTC Julian Days: TEME km (n, 3), radial velocity km/s (n)."""
    utc_jd = np.asarray(utc_jd, dtype=float)
    year, month, day, fraction = erfa.jd2cal(utc_jd, 0.0)
    seconds = erfa.dat(year, month, day, fraction) + 32.184
    tt1 = np.full_like(utc_jd, 2400000.5)
    tt2 = (utc_jd - 2400000.5) + seconds / 86400.0
    tdb2 = tt2 + erfa.dtdb(tt1, tt2, 0.0, 0.0, 0.0, 0.0) / 86400.0
    position, velocity = states(de405, tt1, tdb2)
    bias, _, _ = erfa.bp00(tt1, tt2)
    precession = erfa.pmat76(tt1, tt2)
    dpsi, deps = erfa.nut80(tt1, tt2)
    nutation = erfa.numat(erfa.obl80(tt1, tt2), dpsi, deps)
    e = erfa.eqeq94(tt1, tt2)
    c, s = np.cos(e), np.sin(e)
    zeros, ones = np.zeros_like(c), np.ones_like(c)
    r3 = np.stack([np.stack([c, s, zeros], -1), np.stack([-s, c, zeros], -1), np.stack([zeros, zeros, ones], -1)], -2)
    teme = np.einsum("nij,nj->ni", r3 @ nutation @ precession @ bias, position)
    radial = np.einsum("ni,ni->n", position, velocity) / np.linalg.norm(position, axis=1)
    return teme, radial
