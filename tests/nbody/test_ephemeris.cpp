// The high-accuracy mode's start from the JPL ephemeris, its clocks, and
// bodies joining it by integration from their epochs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "nbody/accurate_start.h"
#include "nbody/factory.h"
#include "nbody/jpl_ephemeris.h"
#include "nbody/system.h"
#include "nbody/time_scale.h"
#include "nbody/units.h"

namespace {

const double JD_2021 = 2459215.5; // 2021-01-01 0h UTC

// JPL's osculating elements of 99942 Apophis for 2021-01-01.0 TDB.
const char* const APOPHIS = "99942 Apophis|2021 01 01.000|0.1915216892529348|0.9225071817339578|"
                            "3.336751319526047|204.0389271089114|126.6520518833791|2000|"
                            "127.3225632500591|19.09|0.24|0";

std::unique_ptr<nbOrbitalElementsAsteroid> apophis() {
    auto set = std::make_unique<nbOrbitalElementsAsteroid>();
    EXPECT_TRUE(set->parse_line(APOPHIS));
    return set;
}

vec3d heliocentric(const nbSystem& s, const std::string& name) {
    return s.find(name)->position() - s.find("Sun")->position();
}

} // namespace

// TT - UTC: the leap seconds from 1972 on, Delta T before.
TEST(TimeScale, LeapSecondsAndDeltaT) {
    const struct {
        double jd_utc, seconds, within;
    } cases[] = {
        {2441317.5, 42.184, 1e-3}, // 1972-01-01, the table's first day
        {2447892.5, 57.184, 1e-3}, // 1990-01-01
        {2451544.5, 64.184, 1e-3}, // 2000-01-01
        {2457754.0, 68.184, 1e-3}, // 2016-12-31 12h, before the last leap second
        {2457754.5, 69.184, 1e-3}, // 2017-01-01
        {JD_2021, 69.184, 1e-3},   {2433282.5, 29.2, 1.0}, // 1950-01-01: Delta T, about 29 s
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(tt_minus_utc(c.jd_utc), c.seconds, c.within) << c.jd_utc;
        EXPECT_NEAR(tdb_to_utc(utc_to_tdb(c.jd_utc)), c.jd_utc, 1e-9) << c.jd_utc;
    }
}

// After n steps of one length the clock reads the start plus n steps, however
// many; a new length counts from where it begins.
TEST(Clock, CountsStepsWithoutDrift) {
    nbSystem s(JD_2021);
    const double dt = 0.001 * SECONDS_PER_DAY;
    const long n = 2000000;
    for (long k = 0; k < n; ++k)
        s.step(dt);
    const double expected = JD_2021 + n * dt / SECONDS_PER_DAY;
    EXPECT_EQ(s.time(), expected);
    double sum = JD_2021;
    for (long k = 0; k < n; ++k)
        sum = sum + dt / SECONDS_PER_DAY;
    EXPECT_GT(std::fabs(sum - expected), 1e-6) << "a running sum drifts; the clock must not";
    s.step(-2 * dt);
    s.step(-2 * dt);
    EXPECT_EQ(s.time(), expected + 2 * (-2 * dt) / SECONDS_PER_DAY);
}

// Within the ephemeris' years the bodies start where the library puts them,
// with the four largest asteroids pulling, and the system runs on TDB.
TEST(Ephemeris, TheModeStartsFromTheLibrarysPositions) {
    nbFactory factory;
    factory.set_high_accuracy(true);
    const nbSystem* s = factory.create_solar_system(JD_2021);
    EXPECT_TRUE(factory.start_note().empty()) << factory.start_note();
    EXPECT_EQ(s->time_scale(), nbSystem::TimeScale::TDB);
    EXPECT_NEAR((s->time() - JD_2021) * SECONDS_PER_DAY, 69.184, 1e-3);
    EXPECT_NEAR(s->clock_time(), JD_2021, 1e-9);
    ASSERT_EQ(s->size(), 15u);
    const struct {
        const char* name;
        EphemerisBody id;
        double within; // m
    } bodies[] = {
        // Kept about the Sun in the files: the same to rounding.
        {"Mercury", EphemerisBody::Mercury, 1e-3},
        {"Vesta", EphemerisBody::Vesta, 1e-3},
        // About the barycentre, about a Sun placed from the others' masses,
        // which the files' own Sun leaves by under a kilometre.
        {"Earth", EphemerisBody::Earth, 1e3},
        {"Jupiter", EphemerisBody::Jupiter, 1e3},
        {"Moon", EphemerisBody::Moon, 1e3},
    };
    for (const auto& b : bodies) {
        BodyState library;
        ASSERT_TRUE(ephemeris_state(b.id, s->time(), library, nullptr, true)) << b.name;
        EXPECT_LT(heliocentric(*s, b.name).distance(library.position), b.within) << b.name;
    }
    EXPECT_TRUE(s->find("Juno")->pulls()) << "lighter than the limit, but in the model";
    EXPECT_EQ(s->find("Ceres")->mass(), ephemeris_mass(EphemerisBody::Ceres));
    EXPECT_EQ(s->find("Sun")->mass(), accurate_mass(SolarBody::Sun));
}

// A body whose elements osculate a year away joins where a fine integration
// of the whole system from its epoch puts it, forwards and backwards.
TEST(Joining, ABodyIsCarriedFromItsEpochAsTheSystemWouldHaveCarriedIt) {
    for (double days : {365.0, -200.0}) {
        nbFactory reference;
        reference.set_high_accuracy(true);
        nbSystem* run = reference.create_solar_system(JD_2021);
        run->zero_momentum();
        ASSERT_EQ(reference.join_and_keep(apophis()).status, BodyJoin::Status::Joined);
        const long steps = static_cast<long>(std::fabs(days) / 0.25);
        for (long k = 0; k < steps; ++k)
            run->step((days > 0 ? 0.25 : -0.25) * SECONDS_PER_DAY);

        nbFactory joined;
        joined.set_high_accuracy(true);
        nbSystem* later = joined.create_solar_system(run->clock_time());
        later->zero_momentum();
        const std::unique_ptr<nbOrbitalElementsAsteroid> set = apophis();
        BodyJoin join = joined.join(*set);
        ASSERT_EQ(join.status, BodyJoin::Status::Joined);
        const double off =
            heliocentric(*later, "99942_Apophis").distance(heliocentric(*run, "99942_Apophis"));
        EXPECT_LT(off, 100e3) << days << " days";

        // The orbit alone, as the program's own mode places it, is far off.
        const std::unique_ptr<nbBody> kepler = set->create_body(later->time());
        EXPECT_GT(kepler->position().distance(heliocentric(*later, "99942_Apophis")), 1000e3)
            << days << " days";
    }
}

// A year on, the integrated bodies are where the ephemeris has them: the
// Sun's relativity (Mercury), the Earth's flattening (the Moon) and the
// velocities fitted to the ephemeris each matter at this level.
TEST(Ephemeris, AYearOnTheBodiesFollowTheEphemeris) {
    nbFactory factory;
    factory.set_high_accuracy(true);
    nbSystem& s = *factory.create_solar_system(JD_2021);
    s.zero_momentum();
    for (int k = 0; k < 1404; ++k)
        s.step(0.26 * SECONDS_PER_DAY);
    const struct {
        const char* name;
        EphemerisBody id;
        double km;
    } bodies[] = {{"Mercury", EphemerisBody::Mercury, 10},
                  {"Venus", EphemerisBody::Venus, 10},
                  {"Earth", EphemerisBody::Earth, 10},
                  {"Jupiter", EphemerisBody::Jupiter, 30}};
    for (const auto& b : bodies) {
        BodyState library;
        ASSERT_TRUE(ephemeris_state(b.id, s.time(), library, nullptr, true));
        EXPECT_LT(heliocentric(s, b.name).distance(library.position), b.km * 1e3) << b.name;
    }
    BodyState moon, earth;
    ASSERT_TRUE(ephemeris_state(EphemerisBody::Moon, s.time(), moon, nullptr, true));
    ASSERT_TRUE(ephemeris_state(EphemerisBody::Earth, s.time(), earth, nullptr, true));
    const vec3d simulated = s.find("Moon")->position() - s.find("Earth")->position();
    const vec3d expected = moon.position - earth.position;
    const double arcsec = std::acos(std::min(1.0, simulated.dot(expected) /
                                                      (simulated.length() * expected.length()))) *
                          180 / M_PI * 3600;
    EXPECT_LT(arcsec, 0.3) << "the Moon as seen from the Earth";
}
