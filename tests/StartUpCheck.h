#pragma once
// The start-up check shared by the planets' and the ephemeris drivers' tests: the start-up clears
// the table entries that no computation writes and leaves the others alone.

#include <gtest/gtest.h>

#include "ephemeris/EphemerisTables.h"

// Fills every entry with garbage, runs startUp (InitPlanetaryElements or InitEphemeris, which calls it),
// then expects the entries no computation writes zero and the others as they were.
inline void ExpectStartUpClearsTheEntriesNoComputationWrites(void (*startUp)())
{
    using namespace ephemeris;
    for (long double* array : { MeanLongitude, MeanAnomaly, HelioLongitude, HelioLatitude, HelioDistance,
                                GeoLongitude, GeoLatitude, GeoDistance, NodeLongitude, PerihelionArgument }) {
        for (int k = 0; k < BodyCount; ++k) array[k] = 7.0L;
    }
    startUp();
    for (long double* array : { HelioLongitude, HelioLatitude, HelioDistance, GeoLongitude, GeoLatitude, GeoDistance }) {
        EXPECT_EQ(array[Pluto], 0.0L);
    }
    for (const BodyIndex k : { Moon, Sun }) {
        SCOPED_TRACE(k);
        EXPECT_EQ(HelioLongitude[k], 0.0L);
        EXPECT_EQ(HelioLatitude[k], 0.0L);
        EXPECT_EQ(HelioDistance[k], 0.0L);
    }
    EXPECT_EQ(GeoLongitude[Earth], 0.0L);
    EXPECT_EQ(GeoLatitude[Earth], 0.0L);
    EXPECT_EQ(GeoDistance[Earth], 0.0L);
    EXPECT_EQ(PerihelionArgument[Moon], 0.0L);
    EXPECT_EQ(NodeLongitude[Moon], 0.0L);
    // Entries that the computations write are left alone.
    EXPECT_EQ(GeoLongitude[Moon], 7.0L);
    EXPECT_EQ(HelioLongitude[Mars], 7.0L);
}
