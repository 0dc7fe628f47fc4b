// JPL's DE431 ephemeris as the Swiss Ephemeris compresses it (Debian's
// swe-basic-data: the years 1800 to 2399), and the time scales it runs on.
// jpl_ephemeris.cpp is the only file that sees the library.
#pragma once

#include <string>

#include "nbody/solar_bodies.h"

// The bodies the ephemeris carries that the high-accuracy mode pulls with:
// the eleven built-in ones and the four largest asteroids.
enum class EphemerisBody {
    Sun,
    Mercury,
    Venus,
    Earth,
    Moon,
    Mars,
    Jupiter,
    Saturn,
    Uranus,
    Neptune,
    Pluto,
    Ceres,
    Pallas,
    Juno,
    Vesta
};

EphemerisBody ephemeris_body(SolarBody body);

// The asteroids that pull in the high-accuracy mode.
struct EphemerisAsteroid {
    EphemerisBody id;
    const char* name;
    double gm;     // km^3/s^2, DE430's and DE431's
    double radius; // m
};
const EphemerisAsteroid* ephemeris_asteroids();
constexpr int EPHEMERIS_ASTEROID_COUNT = 4;

// The state of a body about the solar system's barycentre at jd (TDB), in
// the ecliptic and mean equinox of J2000.0, m and m/s (AU of the IAU). The
// files keep the Sun's own motion less finely than the planets' (by some
// 4 mm/s, which carries every planet 100 km a year off as seen from it):
// place the Sun from the others instead.
// False, with the library's reason in `why`, where the files do not reach
// that date or cannot be read: the library would otherwise answer from its
// own, far rougher, analytic theory.
bool ephemeris_state(EphemerisBody body, double jd_tdb, BodyState& state,
                     std::string* why = nullptr, bool about_sun = false);
// Whether the files keep a body about the Sun rather than the barycentre;
// its state about the Sun is then the finer one.
bool kept_about_sun(EphemerisBody body);

// Whether the ephemeris serves every one of its bodies at jd (TDB).
bool ephemeris_covers(double jd_tdb);

// TT - UTC, s, at the UTC moment jd_utc: 32.184 s plus the leap seconds from
// 1972 on, the library's Delta T (TT - UT1) before. TDB differs from TT by
// under 2 ms, which the program leaves out.
double tt_minus_utc(double jd_utc);
