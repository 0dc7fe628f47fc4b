// Close approaches: the minimum found inside a step must be the one a
// minute-by-minute run of the same simulation finds, and watching must not
// change a single bit of the step.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "nbody/approach_watch.h"
#include "nbody/elements.h"
#include "nbody/factory.h"
#include "nbody/julian.h"
#include "nbody/system.h"

namespace {

const double AU = ASTRONOMICAL_UNIT;
const double DAY = SECONDS_PER_DAY;
const double JD = 2451545.0;
const double SUN_MASS = 1.9891e30, EARTH_MASS = 5.9736e24, EARTH_RADIUS = 6.371e6;
const std::string CRITICAL = std::string(ZENORB_TEST_DATA) + "/mpc/Soft06CritList-2014-05-23.txt";

// A pass of the Earth, which circles the Sun at 1 AU, by a light body:
// straight on and without the Sun's pull, which bends both paths alike
// but for a little, it would come within `miss_km` of the Earth's centre
// at `speed_km_s`, `after_days` from the start.
struct Flyby {
    double miss_km;
    double speed_km_s;
    double after_days;
};

vec3d earth_position() {
    return vec3d(AU, 0, 0);
}

vec3d earth_velocity() {
    return vec3d(0, std::sqrt(GRAVITATIONAL_CONSTANT * SUN_MASS / AU), 0);
}

// The start state of the light body of a fly-by.
void flyby_state(const Flyby& f, vec3d& position, vec3d& velocity) {
    vec3d along(0.6, -0.7, 0.2);
    along.normalise();
    vec3d across = along.cross(vec3d(0, 0, 1));
    across.normalise();
    const vec3d u = along * (f.speed_km_s * 1000);
    position = earth_position() + across * (f.miss_km * 1000) - u * (f.after_days * DAY);
    velocity = earth_velocity() + u;
}

std::unique_ptr<nbSystem> sun_and_earth() {
    auto s = std::make_unique<nbSystem>(JD);
    s->add("Sun", std::make_unique<nbBody>("Sun", SUN_MASS, 6.955e8, vec3d(), vec3d()));
    s->add("Earth", std::make_unique<nbBody>("Earth", EARTH_MASS, EARTH_RADIUS, earth_position(),
                                             earth_velocity()));
    return s;
}

void add_light(nbSystem& s, const std::string& name, const vec3d& p, const vec3d& v) {
    ASSERT_TRUE(s.add(name, std::make_unique<nbBody>(name, 3e10, 1000, p, v)));
}

std::unique_ptr<nbSystem> with_flyby(const Flyby& f) {
    auto s = sun_and_earth();
    vec3d p, v;
    flyby_state(f, p, v);
    add_light(*s, "Rock", p, v);
    return s;
}

// The least distance between two bodies over `days`, stepping a minute at
// a time (backwards in time for a negative `direction`) with the watch
// off, and when it was (JD).
struct Minimum {
    double distance = INFINITY;
    double jd = 0;
};

Minimum brute_force(nbSystem& s, const std::string& a, const std::string& b, double days,
                    double direction = 1) {
    s.approaches().set_on(false);
    Minimum least;
    const long steps = long(days * 1440);
    for (long k = 0; k < steps; ++k) {
        s.step(60 * direction);
        const double d = s.find(a)->distance(*s.find(b));
        if (d < least.distance) {
            least.distance = d;
            least.jd = s.time();
        }
    }
    return least;
}

// Every local minimum of the distance within `radius` over `days`, a
// minute at a time with the watch off.
std::vector<Minimum> brute_force_minima(nbSystem& s, const std::string& a, const std::string& b,
                                        double days, double radius) {
    s.approaches().set_on(false);
    std::vector<Minimum> minima;
    double before = INFINITY, last = s.find(a)->distance(*s.find(b)), last_jd = s.time();
    const long steps = long(days * 1440);
    for (long k = 0; k < steps; ++k) {
        s.step(60);
        const double d = s.find(a)->distance(*s.find(b));
        if (last < before && last <= d && last < radius)
            minima.push_back({last, last_jd});
        before = last;
        last = d;
        last_jd = s.time();
    }
    return minima;
}

// Steps the system over `days` in steps of `step_days` (backwards in time
// when negative) and returns the events.
std::vector<nbApproach> watched(nbSystem& s, double days, double step_days = DEFAULT_STEP_DAYS) {
    const long steps = long(std::ceil(days / std::abs(step_days)));
    for (long k = 0; k < steps; ++k)
        s.step(step_days * DAY);
    return s.approaches().events();
}

std::vector<nbApproach> with_earth(const std::vector<nbApproach>& events) {
    std::vector<nbApproach> out;
    for (const nbApproach& e : events)
        if (e.with == "Earth")
            out.push_back(e);
    return out;
}

void expect_agreement(const nbApproach& found, const Minimum& reference, const std::string& what) {
    EXPECT_NEAR(found.distance, reference.distance, 0.005 * reference.distance) << what;
    EXPECT_NEAR(found.jd, reference.jd, 60.0 / DAY) << what;
}

struct FlybyCase {
    Flyby flyby;
    nbSystem::Integrator integrator;
};

class FlybyAgreement : public ::testing::TestWithParam<FlybyCase> {};

TEST_P(FlybyAgreement, MinimumInsideTheStepIsTheMinuteByMinuteOne) {
    const FlybyCase& c = GetParam();
    auto watched_run = with_flyby(c.flyby);
    auto reference_run = with_flyby(c.flyby);
    watched_run->set_integrator(c.integrator);
    reference_run->set_integrator(c.integrator);
    const double days = c.flyby.after_days * 2;
    const std::vector<nbApproach> events = with_earth(watched(*watched_run, days));
    const Minimum reference = brute_force(*reference_run, "Rock", "Earth", days);
    ASSERT_EQ(events.size(), 1u);
    const nbApproach& e = events.front();
    EXPECT_EQ(e.object, "Rock");
    EXPECT_EQ(e.with, "Earth");
    EXPECT_DOUBLE_EQ(e.with_radius, EARTH_RADIUS);
    expect_agreement(e, reference, "miss " + std::to_string(c.flyby.miss_km) + " km");
    // The relative speed at the least distance, as the energy of the pair
    // gives it from the start (the Sun's unequal pull on the two is left
    // out).
    const double u0 = c.flyby.speed_km_s * 1000;
    const double r0 = std::hypot(c.flyby.miss_km * 1000, u0 * c.flyby.after_days * DAY);
    const double gm = GRAVITATIONAL_CONSTANT * EARTH_MASS;
    const double expected = std::sqrt(u0 * u0 + 2 * gm / e.distance - 2 * gm / r0);
    EXPECT_NEAR(e.speed, expected, 0.01 * expected);
}

INSTANTIATE_TEST_SUITE_P(Passes, FlybyAgreement,
                         ::testing::Values(
                             // As 2012 DA14 did: 34,000 km at 7 km/s, a day and a half in.
                             FlybyCase{{34000, 7, 1.5}, nbSystem::Integrator::SemiImplicitEuler},
                             // Slow and close: the path bends by tens of degrees.
                             FlybyCase{{40000, 3, 1.2}, nbSystem::Integrator::SemiImplicitEuler},
                             // Fast and far, a third of a step off a step's end.
                             FlybyCase{{3000000, 25, 1.3}, nbSystem::Integrator::SemiImplicitEuler},
                             // From 0.17 AU, where the scan passes the body by for days at a
                             // time (in the plain step, the long steps before the pass
                             // drift from the minute steps by more than the target).
                             FlybyCase{{200000, 20, 15}, nbSystem::Integrator::HighAccuracy},
                             FlybyCase{{34000, 7, 1.5}, nbSystem::Integrator::HighAccuracy},
                             FlybyCase{{40000, 3, 1.2}, nbSystem::Integrator::HighAccuracy}));

const auto OWN = nbSystem::Integrator::SemiImplicitEuler;
const auto ACCURATE = nbSystem::Integrator::HighAccuracy;

// Long steps, and time run backwards: a body may come within the radius and
// leave it again inside one step, and the pass is still the one the
// minute-by-minute run of the same simulation has.
struct LongStepCase {
    const char* what;
    Flyby flyby;      // after_days < 0: the pass lies behind the start
    double step_days; // < 0: backwards in time
    nbSystem::Integrator integrator;
};

// A system of the caller's own with the bodies of `from`, stepping with
// `integrator`.
std::unique_ptr<nbSystem> copy_of(const nbSystem& from, nbSystem::Integrator integrator) {
    auto s = std::make_unique<nbSystem>(from.time());
    for (const auto& [name, b] : from)
        s->add(name, std::make_unique<nbBody>(name, b->mass(), b->display_radius(), b->position(),
                                              b->velocity()));
    s->set_integrator(integrator);
    return s;
}

// A fly-by that passes `miss_km` from the Earth's centre at `speed_km_s`
// `after_days` from the start in the simulation itself, not only on the
// straight line (over weeks the Sun bends the two paths apart): placed at
// its least distance and taken back to the start (forward, for a pass
// behind it) a minute at a time with the mode's own steps.
std::unique_ptr<nbSystem> traced_flyby(const Flyby& f, nbSystem::Integrator integrator) {
    auto s = std::make_unique<nbSystem>(JD + f.after_days);
    const auto at_start = sun_and_earth();
    for (const auto& [name, b] : *at_start)
        s->add(name, std::make_unique<nbBody>(name, b->mass(), b->display_radius(), b->position(),
                                              b->velocity()));
    vec3d along(0.6, -0.7, 0.2);
    along.normalise();
    vec3d across = along.cross(vec3d(0, 0, 1));
    across.normalise();
    add_light(*s, "Rock", earth_position() + across * (f.miss_km * 1000),
              earth_velocity() + along * (f.speed_km_s * 1000));
    s->set_integrator(integrator);
    s->approaches().set_on(false);
    const long minutes = std::lround(std::abs(f.after_days) * 1440);
    for (long k = 0; k < minutes; ++k)
        s->step(f.after_days > 0 ? -60 : 60);
    s->approaches().set_on(true);
    return s;
}

void PrintTo(const LongStepCase& c, std::ostream* os) {
    *os << c.what << ", step " << c.step_days << " days"
        << (c.integrator == ACCURATE ? ", high accuracy" : ", own mode");
}

class LongStepFlyby : public ::testing::TestWithParam<LongStepCase> {};

TEST_P(LongStepFlyby, IsTheMinuteByMinuteRunsPass) {
    const LongStepCase& c = GetParam();
    auto watched_run = traced_flyby(c.flyby, c.integrator);
    auto reference_run = copy_of(*watched_run, c.integrator);
    // Past the pass by a whole step.
    const double days = std::abs(c.flyby.after_days) + std::abs(c.step_days);
    const std::vector<nbApproach> events = with_earth(watched(*watched_run, days, c.step_days));
    const Minimum reference =
        brute_force(*reference_run, "Rock", "Earth", days, c.step_days < 0 ? -1 : 1);
    ASSERT_LT(reference.distance, 0.05 * AU) << c.what;
    ASSERT_EQ(events.size(), 1u) << c.what;
    if (c.integrator == ACCURATE) {
        expect_agreement(events.front(), reference, c.what);
    } else {
        // The plain step's finer path is its own scheme in sub-steps of up
        // to an hour, whose drift over a long step the minute steps lack.
        EXPECT_NEAR(events.front().distance, reference.distance, 0.05 * reference.distance)
            << c.what;
        EXPECT_NEAR(events.front().jd, reference.jd, 1.0 / 24) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, LongStepFlyby,
    ::testing::Values(
        LongStepCase{"70 km/s at 4.5 million km, mid-step", {4.5e6, 70, 17}, 30, OWN},
        LongStepCase{"the same just before the step's end", {4.5e6, 70, 29.8}, 30, OWN},
        LongStepCase{"the same just after the step's end", {4.5e6, 70, 30.4}, 30, OWN},
        LongStepCase{"12 km/s by 10,000 km, in and out within the step", {1e4, 12, 15}, 30, OWN},
        LongStepCase{"70 km/s at 4.5 million km", {4.5e6, 70, 17}, 30, ACCURATE},
        // Bent by some 45 degrees: the ends' velocities are not the
        // straight path's.
        LongStepCase{
            "12 km/s by 10,000 km, in and out within the step", {1e4, 12, 15}, 30, ACCURATE},
        LongStepCase{"6 km/s by 40,000 km", {4e4, 6, 13}, 20, ACCURATE},
        LongStepCase{"backwards, 7 km/s by 34,000 km", {34000, 7, -1.5}, -DEFAULT_STEP_DAYS, OWN},
        LongStepCase{
            "backwards, 7 km/s by 34,000 km", {34000, 7, -1.5}, -DEFAULT_STEP_DAYS, ACCURATE},
        LongStepCase{"backwards, 70 km/s at 4.5 million km", {4.5e6, 70, -17}, -30, OWN},
        LongStepCase{"backwards, 12 km/s by 10,000 km", {1e4, 12, -15}, -30, ACCURATE}));

// Sungrazing comets from catalogue lines (name|epoch|time of perihelion|q|e|
// w|node|i), at perihelion 17.8, 36.5 and 59.3 days after the start: at
// long steps each falls in and climbs out within one step. The last two
// pass a little inside the Sun's radius: in the program's own mode the long
// steps' error in the last steps before the perihelion would put them
// outside at steps of one to three days, were the pass crossed again only
// from the step where it came near.
const char* const SUNGRAZERS[] = {"C/SG|2000|20000606.5|0.0047|0.9999|35|15|144",
                                  "C/SG-B|2000|20000518.8|0.012|0.9999|80|200|30",
                                  "C/SG-C|2000|20000629.3|0.025|0.9999|300|120|95",
                                  "C/SG-D|2000|20000519.8|0.0413|0.9999|36.8|123.3|47.7",
                                  "C/SG-E|2000|20000520.7|0.0446|0.9999|201.7|89.5|49.8"};
const double SUNGRAZERS_START = 2451665.5; // 2000-05-01 00:00

// The factory's solar system in the mode of `integrator` with the
// sungrazers.
std::unique_ptr<nbSystem> with_sungrazers(nbSystem::Integrator integrator) {
    init_default_graphics();
    nbFactory factory;
    factory.set_high_accuracy(integrator == ACCURATE);
    factory.create_solar_system(SUNGRAZERS_START);
    for (const char* line : SUNGRAZERS) {
        nbOrbitalElementsComet set;
        EXPECT_TRUE(set.parse_line(line)) << line;
        EXPECT_EQ(factory.join(set).status, BodyJoin::Status::Joined) << line;
    }
    factory.system()->zero_momentum();
    return copy_of(*factory.system(), integrator);
}

// The Sun's passes by comet over 72 days at a step.
std::map<std::string, std::vector<nbApproach>> sun_passes(nbSystem::Integrator integrator,
                                                          double step_days) {
    auto s = with_sungrazers(integrator);
    std::map<std::string, std::vector<nbApproach>> by_comet;
    for (const nbApproach& e : watched(*s, 72, step_days))
        if (e.with == "Sun")
            by_comet[e.object].push_back(e);
    return by_comet;
}

class SungrazersAtLongSteps : public ::testing::TestWithParam<nbSystem::Integrator> {};

TEST_P(SungrazersAtLongSteps, EveryPerihelionIsFound) {
    const nbSystem::Integrator integrator = GetParam();
    const auto reference = sun_passes(integrator, DEFAULT_STEP_DAYS);
    ASSERT_EQ(reference.size(), std::size(SUNGRAZERS));
    for (const double step : {0.5, 1.0, 2.0, 3.0, 5.0, 10.0, 20.0, 30.0}) {
        const auto found = sun_passes(integrator, step);
        for (const auto& [comet, passes] : reference) {
            const std::string what = comet + " at a step of " + std::to_string(step) + " days";
            ASSERT_EQ(passes.size(), 1u) << comet;
            const auto it = found.find(comet);
            ASSERT_NE(it, found.end()) << what;
            const nbApproach &e = it->second.front(), &r = passes.front();
            EXPECT_LT(e.distance, 0.05 * AU) << what;
            if (integrator == ACCURATE) {
                EXPECT_EQ(it->second.size(), 1u) << what;
                EXPECT_NEAR(e.distance, r.distance, 0.005 * r.distance) << what;
                EXPECT_NEAR(e.jd, r.jd, 60.0 / DAY) << what;
            } else {
                // The long steps' own drift before the pass moves it; and
                // their large error at the perihelion may leave the comet
                // on a short orbit about the Sun, which brings it back.
                EXPECT_NEAR(e.jd, r.jd, 1.0) << what;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, SungrazersAtLongSteps, ::testing::Values(OWN, ACCURATE),
                         [](const ::testing::TestParamInfo<nbSystem::Integrator>& info) {
                             return info.param == OWN ? "OwnMode" : "HighAccuracy";
                         });

TEST(ApproachWatch, TimeTurnedBackAndForthOverAPassListsItOnce) {
    for (const auto integrator : {OWN, ACCURATE})
        for (const double step : {DEFAULT_STEP_DAYS, 2.0}) {
            const std::string what = std::string(integrator == OWN ? "own mode" : "high accuracy") +
                                     ", step " + std::to_string(step);
            auto s = with_flyby({34000, 7, 1.5});
            s->set_integrator(integrator);
            const std::vector<nbApproach> first = watched(*s, 3, step);
            ASSERT_EQ(first.size(), 1u) << what;
            for (const double leg : {-step, step, -step}) {
                const std::vector<nbApproach> now = watched(*s, 3, leg);
                ASSERT_EQ(now.size(), 1u) << what << ", then " << leg;
                // The first finding stays.
                EXPECT_EQ(now.front().jd, first.front().jd) << what;
                EXPECT_EQ(now.front().distance, first.front().distance) << what;
            }
        }
}

// A light body bound to the Earth, from its apogee at 300,000 km to
// perigees at 30,000 km some 7.7 days apart: each perigee is a pass of its
// own, however many a step holds.
TEST(ApproachWatch, EveryPerigeeOfAnOrbiterIsListedOnce) {
    auto orbiter = [] {
        auto s = sun_and_earth();
        s->set_integrator(ACCURATE);
        vec3d apogee(0.3, 0.5, 0.8), along(-0.5, 0.3, 0);
        apogee.normalise();
        along = along - apogee * along.dot(apogee);
        along.normalise();
        const double gm = GRAVITATIONAL_CONSTANT * EARTH_MASS, perigee = 3e7, far = 3e8;
        const double speed = std::sqrt(2 * gm * perigee / (far * (far + perigee)));
        add_light(*s, "Moonlet", earth_position() + apogee * far, earth_velocity() + along * speed);
        return s;
    };
    const double days = 40;
    auto reference_run = orbiter();
    const std::vector<Minimum> perigees =
        brute_force_minima(*reference_run, "Moonlet", "Earth", days, 0.05 * AU);
    ASSERT_GE(perigees.size(), 4u);
    for (const double step : {DEFAULT_STEP_DAYS, 2.0, 10.0, 30.0}) {
        auto s = orbiter();
        // Whole steps: the last may reach past the reference's end.
        std::vector<nbApproach> events;
        for (const nbApproach& e : with_earth(watched(*s, days, step)))
            if (e.jd <= JD + days)
                events.push_back(e);
        ASSERT_EQ(events.size(), perigees.size()) << "step " << step;
        for (std::size_t k = 0; k < perigees.size(); ++k)
            expect_agreement(events[k], perigees[k],
                             "perigee " + std::to_string(k) + ", step " + std::to_string(step));
    }
}

TEST(ApproachWatch, PassesOutsideTheRadiusAreNotEvents) {
    // 0.052 AU straight on; the Earth's pull takes a few km off that.
    auto s = with_flyby({0.052 * AU / 1000, 10, 1.5});
    EXPECT_TRUE(watched(*s, 3).empty());
    auto inside = with_flyby({0.048 * AU / 1000, 10, 1.5});
    EXPECT_EQ(watched(*inside, 3).size(), 1u);
}

TEST(ApproachWatch, RadiiCanBeSetForOneBodyOrForAll) {
    const Flyby at_003{0.03 * AU / 1000, 10, 1.5};
    const Flyby at_0001{0.001 * AU / 1000, 10, 1.5};
    struct Setting {
        const char* what;
        void (*apply)(nbApproachWatch&);
        bool sees_003, sees_0001;
    };
    const Setting settings[] = {
        {"defaults", [](nbApproachWatch&) {}, true, true},
        {"all at 0.01 AU", [](nbApproachWatch& w) { w.set_every_radius(0.01 * AU); }, false, true},
        {"Earth off", [](nbApproachWatch& w) { w.set_radius("Earth", 0); }, false, false},
        {"all at 0.01 AU, then the Earth at 0.04",
         [](nbApproachWatch& w) {
             w.set_every_radius(0.01 * AU);
             w.set_radius("Earth", 0.04 * AU);
         },
         true, true},
    };
    for (const Setting& setting : settings) {
        for (const auto& [flyby, seen] : {std::make_pair(at_003, setting.sees_003),
                                          std::make_pair(at_0001, setting.sees_0001)}) {
            auto s = with_flyby(flyby);
            setting.apply(s->approaches());
            EXPECT_EQ(watched(*s, 3).size(), seen ? 1u : 0u)
                << setting.what << ", miss " << flyby.miss_km << " km";
        }
    }
}

TEST(ApproachWatch, OneRadiusForAllLeavesTheBodiesSetSinceTheirOwn) {
    nbApproachWatch w;
    w.set_radius("Mars", 0.3 * AU);
    w.set_every_radius(0.01 * AU);
    EXPECT_DOUBLE_EQ(w.radius("Mars"), 0.01 * AU) << "set before: forgotten";
    w.set_radius("Earth", 0.04 * AU);
    EXPECT_DOUBLE_EQ(w.radius("Earth"), 0.04 * AU);
    EXPECT_DOUBLE_EQ(w.radius("Moon"), 0.01 * AU);
    EXPECT_DOUBLE_EQ(w.radius("Sun"), 0.01 * AU);
}

TEST(ApproachWatch, DefaultRadii) {
    EXPECT_DOUBLE_EQ(nbApproachWatch::default_radius("Earth"), 0.05 * AU);
    EXPECT_DOUBLE_EQ(nbApproachWatch::default_radius("Moon"), 0.05 * AU);
    EXPECT_DOUBLE_EQ(nbApproachWatch::default_radius("Jupiter"), 0.1 * AU);
    EXPECT_DOUBLE_EQ(nbApproachWatch::default_radius("Sun"), 0.05 * AU);
    EXPECT_DOUBLE_EQ(nbApproachWatch::default_radius("Pluto"), 0.05 * AU);
}

TEST(ApproachWatch, EventsOfOneStepComeInTimeOrder) {
    auto s = sun_and_earth();
    vec3d p, v;
    // "A" sorts first in the step's order but passes an hour after "B".
    flyby_state({50000, 8, 1.0 + 1.0 / 24}, p, v);
    add_light(*s, "A", p, v);
    flyby_state({90000, 12, 1.0}, p, v);
    add_light(*s, "B", p, v);
    const std::vector<nbApproach> events = watched(*s, 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].object, "B");
    EXPECT_EQ(events[1].object, "A");
    EXPECT_LT(events[0].jd, events[1].jd);
}

TEST(ApproachWatch, ClearForgetsTheEventsAndChangesTheSerial) {
    auto s = with_flyby({34000, 7, 1.0});
    watched(*s, 2);
    ASSERT_EQ(s->approaches().events().size(), 1u);
    const auto before = s->approaches().serial();
    s->approaches().clear();
    EXPECT_TRUE(s->approaches().events().empty());
    EXPECT_NE(s->approaches().serial(), before);
    EXPECT_NE(sun_and_earth()->approaches().serial(), s->approaches().serial());
}

bool same_state(const nbBody& a, const nbBody& b) {
    return a.position().x == b.position().x && a.position().y == b.position().y &&
           a.position().z == b.position().z && a.velocity().x == b.velocity().x &&
           a.velocity().y == b.velocity().y && a.velocity().z == b.velocity().z;
}

// Near-Earth swarm around the Earth's path, so that the watch refines
// often; enough pairs that the step runs on two threads where it can.
std::unique_ptr<nbSystem> swarm(nbSystem::Integrator integrator, int count) {
    auto s = sun_and_earth();
    s->set_integrator(integrator);
    std::mt19937_64 rng(2013);
    std::uniform_real_distribution<double> miss(5000, 0.04 * AU / 1000), speed(1, 20), day(0.1, 2);
    for (int k = 0; k < count; ++k) {
        vec3d p, v;
        flyby_state({miss(rng), speed(rng), day(rng)}, p, v);
        p.z += miss(rng) * 1000 * (k % 2 ? 1 : -1);
        add_light(*s, "S" + std::to_string(k), p, v);
    }
    return s;
}

TEST(ApproachWatch, WatchingLeavesEveryBitOfTheStep) {
    for (auto [integrator, count] : {std::make_pair(nbSystem::Integrator::SemiImplicitEuler, 12000),
                                     std::make_pair(nbSystem::Integrator::HighAccuracy, 200)}) {
        auto on = swarm(integrator, count);
        auto off = swarm(integrator, count);
        off->approaches().set_on(false);
        // Forwards, then back over the same passes.
        for (int k = 0; k < 18; ++k) {
            const double dt = (k < 12 ? 1 : -1) * DEFAULT_STEP_DAYS * DAY;
            on->step(dt);
            off->step(dt);
        }
        EXPECT_FALSE(on->approaches().events().empty());
        EXPECT_TRUE(off->approaches().events().empty());
        std::size_t differing = 0;
        for (const auto& [name, b] : *on)
            differing += !same_state(*b, *off->find(name)) ||
                         b->trail_size() != off->find(name)->trail_size();
        EXPECT_EQ(differing, 0u) << (count > 1000 ? "plain step" : "high accuracy");
    }
}

// The factory's solar system with one catalogue asteroid, copied twice so
// that both runs start from the same bits.
void solar_system_with(const std::string& object, double jd, std::unique_ptr<nbSystem> (&out)[2]) {
    init_default_graphics();
    nbFactory factory;
    TempDir dir;
    dir.copy_from(CRITICAL, nbFactory::CRITICAL_FILE);
    factory.load_catalogues(dir.path(), false);
    factory.set_start_date(jd);
    const nbOrbitalElements* set = nullptr;
    for (auto it = factory.catalogue_begin(); it != factory.catalogue_end(); ++it)
        if ((*it)->name() == object)
            set = it->get();
    ASSERT_NE(set, nullptr) << object;
    factory.system()->add(object, factory.create_body(*set, jd));
    factory.system()->zero_momentum();
    for (auto& s : out)
        s = copy_of(*factory.system(), OWN);
}

TEST(ApproachWatch, CatalogueAsteroidAgreesWithTheMinuteByMinuteRun) {
    // The critical list's elements of 2014 are after the pass of 2013
    // February 15, which changed the orbit: taken back to the day before,
    // they still bring the asteroid past the Earth, if not at the real
    // distance; what counts here is the same simulation stepped finely.
    std::unique_ptr<nbSystem> runs[2];
    solar_system_with("367943_2012_DA14", calendar_to_jd(2013, 2, 14, true), runs);
    const std::vector<nbApproach> events = with_earth(watched(*runs[0], 3));
    ASSERT_EQ(events.size(), 1u);
    const Minimum reference = brute_force(*runs[1], "367943_2012_DA14", "Earth", 3);
    expect_agreement(events.front(), reference, "2012 DA14");
    EXPECT_LT(events.front().distance, 0.05 * AU);
}

} // namespace
