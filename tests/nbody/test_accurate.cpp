// The high-accuracy mode: its frame, its initial states, its integrator and
// the factory's build, checked against outside values (ERFA's, computed
// once and written down here) and against orbits whose motion is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "nbody/accurate_integrator.h"
#include "nbody/accurate_start.h"
#include "nbody/ecliptic_precession.h"
#include "nbody/elements.h"
#include "nbody/factory.h"
#include "nbody/moon.h"
#include "nbody/planets.h"
#include "nbody/pluto.h"

namespace {

const double J2000 = 2451545.0;
const double JD_2025 = 2460676.5; // 2025-01-01 0h
const double JD_1750 = 2360234.5; // 1750-01-01 0h, before the ephemeris' files
const double JD_2450 = 2616264.5; // 2450-01-01 0h, after them
const double ARCSECOND = 4.84813681109536e-6;
const double PI = 3.14159265358979323846;
// The Sun's pull in the high-accuracy mode, m^3/s^2.
const double GM_SUN = 1.327124400419394e20;

// Good to the last bits for small angles, unlike the arc cosine.
double angle_between(const vec3d& a, const vec3d& b) {
    return std::atan2(a.cross(b).length(), a.dot(b));
}

TEST(EclipticRotation, CarriesTheEclipticOfTheDateOntoThatOfJ2000AsErfaDoes) {
    const EclipticRotation same = EclipticRotation::to_j2000(J2000);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(same.at(r, c), r == c ? 1.0 : 0.0, 1e-15) << r << c;

    // ERFA: ecm06(J2000) times the transpose of ecm06(2025-01-01), IAU 2006
    // precession; the theories' IAU 1976 angles differ by 0.08 arcseconds.
    const double erfa[3][3] = {
        {9.999814220288324e-01, 6.095536948326256e-03, 5.148350701147630e-06},
        {-6.095537230623409e-03, 9.999814204316080e-01, 5.672260225092485e-05},
        {-4.802500329188601e-06, -5.675293042339824e-05, 9.999999983780203e-01}};
    const EclipticRotation r = EclipticRotation::to_j2000(JD_2025);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(r.at(i, j), erfa[i][j], 0.1 * ARCSECOND) << i << j;
    // A rotation: lengths stay.
    const vec3d v(1.2e11, -3.4e10, 5.6e9);
    EXPECT_NEAR(r.apply(v).length(), v.length(), 1e-4);
}

TEST(AccurateStart, PlacesTheEarthAndTheMoonWhereErfaDoesInTheEclipticOfJ2000) {
    // ERFA's epv00 (heliocentric Earth) and moon98 (geocentric Moon) at
    // 2025-01-01 0h TT, rotated into the ecliptic of J2000 with ecm06, m.
    const vec3d earth(-2.673066747033743e+10, 1.446585650900620e+11, -7.617157181802791e+06);
    const vec3d moon(1.520535175545335e+08, -3.488031952033731e+08, -3.066293842647928e+07);
    const vec3d e = j2000_position(SolarBody::Earth, JD_2025);
    EXPECT_LT(angle_between(e, earth), 1.0 * ARCSECOND);
    // In metres of the IAU's unit; the truncated series are good to some 20 km.
    EXPECT_NEAR(e.length(), earth.length(), 30e3);
    const vec3d m = j2000_position(SolarBody::Moon, JD_2025) - e;
    EXPECT_LT(angle_between(m, moon), 1.0 * ARCSECOND) << "precessed, nutation out";
    EXPECT_NEAR(m.length(), moon.length(), 1.0);

    // The program's own frames are off by the precession since 2000 (21
    // arcminutes) and the Moon's by its nutation besides.
    EXPECT_GT(angle_between(planet_position(Planet::Earth, JD_2025), earth), 1000 * ARCSECOND);

    // Pluto's theory is in the ecliptic of J2000 already; the Sun is the origin.
    const vec3d pluto = j2000_position(SolarBody::Pluto, JD_2025);
    EXPECT_LT(angle_between(pluto, pluto_position(JD_2025)), 1e-12);
    EXPECT_NEAR(pluto.length() / pluto_position(JD_2025).length(),
                IAU_ASTRONOMICAL_UNIT / ASTRONOMICAL_UNIT, 1e-15);
    EXPECT_EQ(j2000_position(SolarBody::Sun, JD_2025).length(), 0.0);
}

// Circular motion at the Moon's rate, whose derivative is known exactly.
TEST(AccurateStart, TheCentralDifferenceIsTheDerivative) {
    const double r = 3.844e8, n = 2 * PI / 27.321661; // rad per day
    auto circle = [&](double t) {
        return vec3d(r * std::cos(n * (t - J2000)), r * std::sin(n * (t - J2000)), 0.0);
    };
    for (double jd : {J2000, JD_2025 + 0.3}) {
        const vec3d v = difference_velocity(circle, jd);
        const double w = n / SECONDS_PER_DAY;
        const vec3d exact(-r * w * std::sin(n * (jd - J2000)), r * w * std::cos(n * (jd - J2000)),
                          0);
        EXPECT_LT((v - exact).length(), 1e-8 * exact.length()) << jd;
    }
    // Straight lines and low powers of time come out exact.
    auto cubic = [](double t) {
        const double u = t - J2000;
        return vec3d(2 * u * u * u, -5 * u, 7.0);
    };
    const vec3d v = difference_velocity(cubic, J2000 + 1);
    EXPECT_NEAR(v.x, 6.0 / SECONDS_PER_DAY, 1e-14);
    EXPECT_NEAR(v.y, -5.0 / SECONDS_PER_DAY, 1e-14);
    EXPECT_NEAR(v.z, 0.0, 1e-14);
}

// Kepler orbits of several shapes: the exact velocity against the energy
// and angular momentum of the orbit, and the spline's error beside it.
TEST(AccurateStart, TheExactKeplerVelocityKeepsTheOrbitsEnergyAndPlane) {
    // The Gaussian constant's pull in the program's units, the one the
    // mean motion of the element sets stands for.
    const double k = 0.9856076686 * PI / 180 / SECONDS_PER_DAY;
    const double gm = k * k * std::pow(ASTRONOMICAL_UNIT, 3);
    struct Orbit {
        double a, e, i, w, omega, days_from_perihelion;
    } orbits[] = {{1.0, 0.0167, 0.0, 102.9, 0.0, 40},
                  {2.77, 0.0785, 10.6, 73.4, 80.3, 700},
                  {17.8, 0.967, 162.3, 111.3, 58.4, 3},
                  {0.387, 0.2056, 7.0, 29.1, 48.3, 0},
                  {5.2, 0.3, 45, 200, 300, -900}};
    for (const Orbit& o : orbits) {
        const double tp = 2460000.5, jd = tp + o.days_from_perihelion;
        const vec3d p = elements_position(o.a, o.e, o.i, o.w, o.omega, tp, jd);
        const vec3d v = elements_velocity_exact(o.a, o.e, o.i, o.w, o.omega, tp, jd);
        const double a_m = o.a * ASTRONOMICAL_UNIT;
        // Vis-viva: v^2 = GM (2/r - 1/a).
        EXPECT_NEAR(v.length_squared(), gm * (2 / p.length() - 1 / a_m), 1e-11 * v.length_squared())
            << o.a;
        // The angular momentum: sqrt(GM a (1 - e^2)) along the orbit's pole.
        const vec3d h = p.cross(v);
        EXPECT_NEAR(h.length(), std::sqrt(gm * a_m * (1 - o.e * o.e)), 1e-10 * h.length()) << o.a;
        const double ri = o.i * PI / 180, rn = o.omega * PI / 180;
        const vec3d pole(std::sin(ri) * std::sin(rn), -std::sin(ri) * std::cos(rn), std::cos(ri));
        EXPECT_LT(angle_between(h, pole), 1e-12) << o.a;
        // The derivative of the positions themselves.
        const vec3d d = difference_velocity(
            [&](double t) { return elements_position(o.a, o.e, o.i, o.w, o.omega, tp, t); }, jd);
        if (o.e < 0.9) { // a comet a few days from perihelion turns too fast for 1/8 day
            EXPECT_LT((d - v).length(), 1e-9 * v.length()) << o.a;
        }
    }
    // The daily spline misses an orbit of a year by about 1e-5.
    const Orbit& earthlike = orbits[0];
    const double tp = 2460000.5, jd = tp + 40;
    const vec3d spline = elements_velocity(earthlike.a, earthlike.e, earthlike.i, earthlike.w,
                                           earthlike.omega, tp, jd);
    const vec3d exact = elements_velocity_exact(earthlike.a, earthlike.e, earthlike.i, earthlike.w,
                                                earthlike.omega, tp, jd);
    EXPECT_GT((spline - exact).length(), 1e-6 * exact.length());
}

TEST(AccurateStart, MassesGiveTheGravitationalParametersOfDe430) {
    struct Row {
        SolarBody body;
        double gm_km3_s2;
    } rows[] = {{SolarBody::Sun, 132712440041.9394},
                {SolarBody::Mercury, 22031.78},
                {SolarBody::Jupiter, 126712764.8},
                {SolarBody::Pluto, 977.0}};
    for (const Row& row : rows)
        EXPECT_NEAR(accurate_mass(row.body) * GRAVITATIONAL_CONSTANT / 1e9, row.gm_km3_s2,
                    1e-12 * row.gm_km3_s2);
    // The Earth and the Moon share the barycentre's 403503.235502 in the
    // ratio 81.30056907419062.
    const double earth = accurate_mass(SolarBody::Earth), moon = accurate_mass(SolarBody::Moon);
    EXPECT_NEAR((earth + moon) * GRAVITATIONAL_CONSTANT / 1e9, 403503.235502, 1e-6);
    EXPECT_NEAR(earth / moon, 81.30056907419062, 1e-10);
}

std::unique_ptr<nbBody> point(const std::string& name, double mass, const vec3d& p,
                              const vec3d& v = vec3d()) {
    return std::make_unique<nbBody>(name, mass, 1, p, v);
}

// A planet on a circle around a Sun of the mode's mass comes back after
// one period: the integrator, not the tick, sets the accuracy, for long
// ticks as for short ones.
TEST(AccurateIntegrator, ACircularOrbitClosesAfterOnePeriodWhateverTheTick) {
    const double r = 1.5e11, m_sun = GM_SUN / GRAVITATIONAL_CONSTANT;
    const double speed = std::sqrt(GM_SUN / r);
    const double period_days = 2 * PI * r / speed / SECONDS_PER_DAY;
    for (int ticks : {40, 1400}) {
        nbSystem s(J2000);
        s.set_integrator(nbSystem::Integrator::HighAccuracy);
        // Not named the Sun: relativity, which the Sun's pull carries in
        // this mode, would turn the orbit 0.04" a year.
        s.add("Star", point("Star", m_sun, vec3d()));
        s.add("Planet", point("Planet", 1.0, vec3d(r, 0, 0), vec3d(0, speed, 0)));
        const double dt = period_days * SECONDS_PER_DAY / ticks;
        for (int k = 0; k < ticks; ++k)
            s.step(dt);
        EXPECT_EQ(s.time(), J2000 + ticks * dt / SECONDS_PER_DAY) << "the clock counts steps";
        const vec3d p = s.find("Planet")->position();
        EXPECT_LT(vec3d(r, 0, 0).distance(p), 1e-9 * r) << ticks << " ticks";
        EXPECT_GE(s.accurate_integrator()->substeps(), ticks);
        // The light planet pulls nothing: the Sun stays exactly at rest.
        EXPECT_EQ(s.find("Star")->position().length(), 0.0);
        EXPECT_EQ(s.find("Star")->velocity().length(), 0.0);
    }
}

// Time runs backwards in the high-accuracy mode too: half an orbit ahead
// and half an orbit back is where the planet began, and a step back goes
// the way the orbit came.
TEST(AccurateIntegrator, NegativeStepsRunTheOrbitBackwards) {
    const double r = 1.5e11, m_sun = GM_SUN / GRAVITATIONAL_CONSTANT;
    const double speed = std::sqrt(GM_SUN / r);
    nbSystem s(J2000);
    s.set_integrator(nbSystem::Integrator::HighAccuracy);
    s.add("Sun", point("Sun", m_sun, vec3d()));
    s.add("Planet", point("Planet", 1.0, vec3d(r, 0, 0), vec3d(0, speed, 0)));
    const double dt = 0.26 * SECONDS_PER_DAY;
    s.step(-dt);
    const nbBody& planet = *s.find("Planet");
    EXPECT_LT(planet.position().y, 0) << "a step back went ahead along the orbit";
    EXPECT_GT(planet.velocity().y, 0.99 * speed) << "the velocity kept its sense";
    EXPECT_LT(s.time(), J2000);
    s.step(dt);
    for (int k = 0; k < 700; ++k)
        s.step(dt);
    for (int k = 0; k < 700; ++k)
        s.step(-dt);
    EXPECT_LT(vec3d(r, 0, 0).distance(planet.position()), 1e-9 * r);
    EXPECT_LT(vec3d(0, speed, 0).distance(planet.velocity()), 1e-9 * speed);
}

double energy(const nbSystem& s) {
    double e = 0;
    for (auto a = s.begin(); a != s.end(); ++a) {
        const nbBody& p = *a->second;
        e += 0.5 * p.mass() * p.velocity().length_squared();
        for (auto b = std::next(a); b != s.end(); ++b)
            e -= GRAVITATIONAL_CONSTANT * p.mass() * b->second->mass() / p.distance(*b->second);
    }
    return e;
}

// Two massive bodies pull each other: a binary keeps its energy and its
// centre of mass, and the trails are recorded as the plain step records them.
TEST(AccurateIntegrator, MassiveBodiesPullEachOtherAndKeepTheirEnergy) {
    nbSystem s(J2000);
    s.set_integrator(nbSystem::Integrator::HighAccuracy);
    const double m = 1e29, d = 1e11, speed = std::sqrt(GRAVITATIONAL_CONSTANT * m / (2 * d));
    s.add("A", point("A", m, vec3d(-d / 2, 0, 0), vec3d(0, -speed, 0)));
    s.add("B", point("B", m, vec3d(d / 2, 0, 0), vec3d(0, speed * 1.2, 0)));
    s.zero_momentum();
    const double e0 = energy(s);
    for (int k = 0; k < 2000; ++k)
        s.step(0.5 * SECONDS_PER_DAY);
    EXPECT_NEAR(energy(s), e0, 1e-11 * std::fabs(e0));
    const vec3d centre = (s.find("A")->position() + s.find("B")->position()) * 0.5;
    EXPECT_LT(centre.length(), 1e-3 * d);
    EXPECT_GT(s.find("A")->position().distance(vec3d(-d / 2, 0, 0)), 0.01 * d) << "they moved";
    EXPECT_GT(s.find("A")->trail_size(), 1u);
    EXPECT_EQ(s.find("A")->force().length(), 0.0) << "no force left behind";
}

// A test particle feels the Sun exactly as a massive body would; only its
// pull on the Sun is left out.
TEST(AccurateIntegrator, ATestParticleMovesAsAMassiveBodyWouldButPullsNothing) {
    const double m_sun = GM_SUN / GRAVITATIONAL_CONSTANT;
    auto run = [&](double mass) {
        nbSystem s(J2000);
        s.set_integrator(nbSystem::Integrator::HighAccuracy);
        s.add("Sun", point("Sun", m_sun, vec3d()));
        s.add("Rock", point("Rock", mass, vec3d(2.5e11, 1e10, 3e9), vec3d(-2e3, 2.1e4, 1e3)));
        for (int k = 0; k < 500; ++k)
            s.step(0.26 * SECONDS_PER_DAY);
        return std::make_pair(s.find("Rock")->position(), s.find("Sun")->position());
    };
    const auto particle = run(nbAccurateIntegrator::TEST_PARTICLE_MASS / 10);
    const auto massive = run(nbAccurateIntegrator::TEST_PARTICLE_MASS * 10);
    EXPECT_EQ(particle.second.length(), 0.0);
    EXPECT_GT(massive.second.length(), 0.0) << "a massive body moves the Sun";
    // Its own 1e21 kg pull on the Sun moves it about 20 m relative to the Sun.
    EXPECT_LT((particle.first - particle.second).distance(massive.first - massive.second), 100.0);
}

// Bodies added and removed between ticks take part from the next tick on,
// as they do in the plain step, also one that comes back at a freed
// body's address with another mass.
TEST(AccurateIntegrator, BodiesAddedOrRemovedBetweenTicksTakePartFromTheNextTick) {
    nbSystem s(J2000);
    s.set_integrator(nbSystem::Integrator::HighAccuracy);
    s.add("Sun", point("Sun", 1.9891e30, vec3d()));
    s.add("Comet", point("Comet", 3e10, vec3d(1.5e11, 0, 0), vec3d(0, 3e4, 0)));
    s.step(SECONDS_PER_DAY);
    EXPECT_EQ(s.find("Sun")->velocity().length(), 0.0) << "a test particle pulls nothing";
    for (int round = 0; round < 3; ++round) {
        const vec3d p = s.find("Comet")->position(), v = s.find("Comet")->velocity();
        ASSERT_TRUE(s.remove("Comet"));
        // Freed and taken again: the allocator may well hand out the same place.
        s.add("Comet", point("Comet", round == 1 ? 3e10 : 2e29, p, v));
        const vec3d sun = s.find("Sun")->velocity();
        s.step(SECONDS_PER_DAY);
        // The pull of 2e29 kg at 1 AU changes the Sun's velocity by some
        // 50 m/s in a day; the extrapolation's rounding by a few ulps.
        const double change = s.find("Sun")->velocity().distance(sun);
        if (round == 1)
            EXPECT_LT(change, 1e-9) << "light again, round " << round;
        else
            EXPECT_GT(change, 10.0) << "now it pulls, round " << round;
    }
    ASSERT_TRUE(s.remove("Comet"));
    const vec3d sun = s.find("Sun")->velocity();
    s.step(SECONDS_PER_DAY);
    EXPECT_LT(s.find("Sun")->velocity().distance(sun), 1e-9) << "alone, it keeps its velocity";
}

// Two bodies on one point: the tick ends, the two are left non-finite and
// the others where they were; the next build starts afresh.
TEST(AccurateIntegrator, BodiesOnOnePointAreLeftNonFiniteAndTheTickEnds) {
    nbSystem s(J2000);
    s.set_integrator(nbSystem::Integrator::HighAccuracy);
    s.add("Sun", point("Sun", 1.9891e30, vec3d()));
    s.add("B", point("B", 1e24, vec3d(1.5e11, 0, 0), vec3d(0, 3e4, 0)));
    s.add("A", point("A", 1e24, vec3d(1.5e11, 0, 0), vec3d(0, 3e4, 0)));
    s.add("Far", point("Far", 1e24, vec3d(-7e11, 0, 0), vec3d(0, -1.3e4, 0)));
    s.step(0.26 * SECONDS_PER_DAY);
    EXPECT_EQ(first_non_finite_body(s), "A");
    EXPECT_TRUE(std::isnan(s.find("B")->position().x));
    EXPECT_TRUE(std::isfinite(s.find("Far")->position().x));
    EXPECT_TRUE(std::isfinite(s.find("Sun")->velocity().x));
    EXPECT_NEAR(s.time(), J2000 + 0.26, 1e-9);
}

// A particle falling straight through the Sun's centre would ask for ever
// smaller sub-steps: the tick still ends, soon, and the Sun is untouched.
TEST(AccurateIntegrator, AFallThroughTheSunStillEndsTheTick) {
    nbSystem s(J2000);
    s.set_integrator(nbSystem::Integrator::HighAccuracy);
    s.add("Sun", point("Sun", 1.9891e30, vec3d()));
    s.add("Diver", point("Diver", 3e10, vec3d(1.5e9, 1.0, 0), vec3d(-4e5, 0, 0)));
    const auto start = std::chrono::steady_clock::now();
    s.step(0.5 * SECONDS_PER_DAY);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_LE(s.accurate_integrator()->substeps(), nbAccurateIntegrator::MAX_SUBSTEPS);
    EXPECT_EQ(s.find("Sun")->position().length(), 0.0);
    EXPECT_NEAR(s.time(), J2000 + 0.5, 1e-9);
}

// Outside the ephemeris' years the mode starts from the theories, and says so.
TEST(AccurateFactory, BeyondTheEphemerisBuildsInJ2000WithTheDe430Masses) {
    init_default_graphics();
    nbFactory factory;
    EXPECT_FALSE(factory.high_accuracy()) << "off until asked for";
    factory.set_high_accuracy(true);
    nbSystem* s = factory.create_solar_system(JD_1750);
    EXPECT_NE(factory.start_note().find("1800 to 2399"), std::string::npos) << factory.start_note();
    EXPECT_EQ(s->integrator(), nbSystem::Integrator::HighAccuracy);
    EXPECT_EQ(s->time_scale(), nbSystem::TimeScale::TDB);
    EXPECT_GT(s->time(), JD_1750) << "TDB runs ahead of UTC";
    ASSERT_EQ(s->size(), 11u);
    EXPECT_NE(dynamic_cast<nbBodySatellite*>(s->find("Moon")), nullptr);
    const nbBody* sun = s->find("Sun");
    EXPECT_EQ(sun->position().length(), 0.0);
    EXPECT_EQ(sun->velocity().length(), 0.0);
    EXPECT_EQ(sun->mass(), accurate_mass(SolarBody::Sun));
    const nbBody* earth = s->find("Earth");
    const BodyState expected = accurate_body_state(SolarBody::Earth, s->time());
    EXPECT_EQ(earth->position().x, expected.position.x);
    EXPECT_EQ(earth->position().z, expected.position.z);
    // The fit moves the velocity by no more than some parts in 1e5.
    EXPECT_NE(earth->velocity().y, expected.velocity.y);
    EXPECT_LT(earth->velocity().distance(expected.velocity), 1e-4 * expected.velocity.length());
    EXPECT_EQ(default_graphics("Earth").colour().blue(), earth->graphics()->colour().blue());

    // The Moon's speed about the Earth is the theory's own, not the
    // spline's 1.4 m/s more.
    const double geocentric = (s->find("Moon")->velocity() - earth->velocity()).length() -
                              (body_state(SolarBody::Moon, s->time()).velocity -
                               body_state(SolarBody::Earth, s->time()).velocity)
                                  .length();
    EXPECT_LT(geocentric, -0.5);

    // Off again, the build is the program's own to the last bit.
    factory.set_high_accuracy(false);
    nbSystem* own = factory.create_solar_system(JD_2025);
    EXPECT_EQ(own->integrator(), nbSystem::Integrator::SemiImplicitEuler);
    EXPECT_EQ(own->accurate_integrator(), nullptr);
    nbFactory plain;
    const nbSystem* reference = plain.create_solar_system(JD_2025);
    for (const auto& entry : *reference) {
        const nbBody* b = own->find(entry.first);
        EXPECT_EQ(b->mass(), entry.second->mass()) << entry.first;
        EXPECT_EQ(b->position().x, entry.second->position().x) << entry.first;
        EXPECT_EQ(b->velocity().z, entry.second->velocity().z) << entry.first;
    }
}

// A new start date in the mode keeps it, and the catalogue bodies come back
// with the exact velocities of their orbits in the IAU's metres.
TEST(AccurateFactory, ANewStartDateKeepsTheModeAndTheCatalogueBodies) {
    nbFactory factory;
    factory.set_high_accuracy(true);
    nbSystem* s = factory.create_solar_system(J2000);
    auto vesta = std::make_unique<nbOrbitalElementsAsteroid>("Hygiea", 2.36, 0.089, 7.1, 151.2,
                                                             103.8, 2451000.5, 2451545.0, 0);
    const nbOrbitalElements& set = *vesta;
    ASSERT_TRUE(s->add("Hygiea", factory.create_body(set, J2000)));
    ASSERT_TRUE(factory.adopt_elements(std::move(vesta)));
    factory.set_start_date(JD_2025);
    s = factory.system();
    EXPECT_EQ(s->integrator(), nbSystem::Integrator::HighAccuracy);
    // The eleven, the four asteroids of the ephemeris and Hygiea.
    ASSERT_EQ(s->size(), 16u);
    const nbBody* body = s->find("Hygiea");
    ASSERT_NE(body, nullptr);
    const double scale = IAU_ASTRONOMICAL_UNIT / ASTRONOMICAL_UNIT;
    const vec3d p = elements_position(2.36, 0.089, 7.1, 151.2, 103.8, 2451000.5, s->time()) * scale;
    // About the Sun, which starts off the origin (the ephemeris' barycentre
    // is there).
    EXPECT_NEAR((body->position() - s->find("Sun")->position()).distance(p), 0.0, 1e-3);
    // The velocity, less the shift that zeroed the momentum (the Sun's).
    const vec3d v =
        elements_velocity_exact(2.36, 0.089, 7.1, 151.2, 103.8, 2451000.5, s->time()) * scale;
    EXPECT_NEAR((body->velocity() - s->find("Sun")->velocity()).distance(v), 0.0, 1e-6);
    EXPECT_EQ(body->graphics()->colour().green(), 0) << "the asteroid's colour";

    // Added later, in a system that has run, about the Sun where it is now.
    for (int k = 0; k < 400; ++k)
        s->step(0.26 * SECONDS_PER_DAY);
    const nbBody* sun = s->find("Sun");
    ASSERT_GT(sun->position().length(), 1e7) << "the Sun has moved";
    const auto later = factory.create_body(set, s->time());
    const vec3d q = elements_position(2.36, 0.089, 7.1, 151.2, 103.8, 2451000.5, s->time()) * scale;
    EXPECT_NEAR((later->position() - sun->position()).distance(q), 0.0, 1e-3);
    const vec3d u =
        elements_velocity_exact(2.36, 0.089, 7.1, 151.2, 103.8, 2451000.5, s->time()) * scale;
    EXPECT_NEAR((later->velocity() - sun->velocity()).distance(u), 0.0, 1e-6);

    // Outside the mode the set's own body, spline velocity and all.
    factory.set_high_accuracy(false);
    const auto plain = factory.create_body(set, JD_2025);
    const auto own = set.create_body(JD_2025);
    EXPECT_EQ(plain->velocity().x, own->velocity().x);
    EXPECT_EQ(plain->position().y, own->position().y);
}

// The greatest angle, over the fitted span, between the Moon's offset from
// the Earth in a system started from `bodies` and the theory's.
double worst_moon_angle(const nbSystem& start) {
    nbSystem s(start.time());
    s.set_integrator(nbSystem::Integrator::HighAccuracy);
    for (const auto& entry : start)
        s.add(entry.first, point(entry.first, entry.second->mass(), entry.second->position(),
                                 entry.second->velocity()));
    s.zero_momentum();
    double worst = 0;
    for (int day = 1; day <= FIT_DAYS; ++day) {
        s.step(SECONDS_PER_DAY);
        const vec3d moon = s.find("Moon")->position() - s.find("Earth")->position();
        const vec3d theory =
            j2000_position(SolarBody::Moon, s.time()) - j2000_position(SolarBody::Earth, s.time());
        worst = std::max(worst, angle_between(moon, theory));
    }
    return worst;
}

// Velocities fitted over the span follow the theory there far better than
// the theory's own derivative: its truncated terms are averaged out.
TEST(AccurateFactory, FittedVelocitiesFollowTheTheoriesOverTheSpan) {
    nbFactory factory;
    factory.set_high_accuracy(true);
    // Beyond the ephemeris' years, where the theories start the mode.
    const nbSystem* fitted = factory.create_solar_system(JD_2450);
    const double start = fitted->time();
    // The same start with the derivatives as they were before the fit.
    const struct {
        SolarBody id;
        const char* name;
    } built_in[] = {{SolarBody::Sun, "Sun"},         {SolarBody::Mercury, "Mercury"},
                    {SolarBody::Venus, "Venus"},     {SolarBody::Earth, "Earth"},
                    {SolarBody::Moon, "Moon"},       {SolarBody::Mars, "Mars"},
                    {SolarBody::Jupiter, "Jupiter"}, {SolarBody::Saturn, "Saturn"},
                    {SolarBody::Uranus, "Uranus"},   {SolarBody::Neptune, "Neptune"},
                    {SolarBody::Pluto, "Pluto"}};
    nbSystem derivative(start);
    for (const auto& b : built_in) {
        const BodyState state = accurate_body_state(b.id, start);
        EXPECT_EQ(fitted->find(b.name)->position().x, state.position.x) << b.name;
        derivative.add(b.name,
                       point(b.name, fitted->find(b.name)->mass(), state.position, state.velocity));
    }
    ASSERT_EQ(derivative.size(), 11u);
    const double from_fit = worst_moon_angle(*fitted);
    const double from_derivative = worst_moon_angle(derivative);
    EXPECT_LT(from_fit, 10 * ARCSECOND)
        << from_fit / ARCSECOND << " " << from_derivative / ARCSECOND;
    EXPECT_GT(from_derivative, 5 * from_fit);
}

// The whole solar system over a year in the mode, half a year beyond the
// fitted span: the Moon's geocentric distance stays in its range, and the
// Earth and the Moon stay within seconds of arc of where their theories
// put them (docs/accuracy.md holds the comparison with outside references).
TEST(AccurateFactory, AYearOfTheSolarSystemFollowsTheTheories) {
    nbFactory factory;
    factory.set_high_accuracy(true);
    nbSystem* s = factory.create_solar_system(J2000);
    s->zero_momentum();
    for (int k = 0; k < 1405; ++k) {
        s->step(0.26 * SECONDS_PER_DAY);
        const double moon = s->find("Moon")->distance(*s->find("Earth"));
        ASSERT_GT(moon, 3.5e8);
        ASSERT_LT(moon, 4.1e8);
    }
    const vec3d earth = s->find("Earth")->position() - s->find("Sun")->position();
    EXPECT_LT(angle_between(earth, j2000_position(SolarBody::Earth, s->time())), 3 * ARCSECOND);
    const vec3d moon = s->find("Moon")->position() - s->find("Earth")->position();
    const vec3d theory =
        j2000_position(SolarBody::Moon, s->time()) - j2000_position(SolarBody::Earth, s->time());
    EXPECT_LT(angle_between(moon, theory), 30 * ARCSECOND);
}

} // namespace
