"""Two- and three-line element sets read from a file with python3-sgp4
(WGS-72), and the instants their windows are measured at."""

import math

import numpy as np
from sgp4.api import WGS72, Satrec


def read_sets(path):
    """(name, satrec) for every two- or three-line set in the file, in order.

    The name is the last non-blank line before line 1 (without the "0 " of
    the three-line form), or "" when the set follows another directly."""
    lines = [line.rstrip("\r\n") for line in open(path)]
    sets, name, k = [], "", 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("1 ") and k + 1 < len(lines) and lines[k + 1].startswith("2 "):
            sets.append((name, Satrec.twoline2rv(line, lines[k + 1], WGS72)))
            name, k = "", k + 2
            continue
        if line.strip():
            name = line[2:].strip() if line.startswith("0 ") else line.strip()
        k += 1
    return sets


def hourly(start_jd, end_jd):
    """Julian Days every hour from start_jd, and end_jd itself when the last
    hour falls short of it, as moonkepler-tle check samples a window."""
    count = int(math.floor((end_jd - start_jd) * 24.0 + 1e-9))
    times = start_jd + np.arange(count + 1) / 24.0
    if end_jd - times[-1] > 1e-9:
        times = np.append(times, end_jd)
    return times
