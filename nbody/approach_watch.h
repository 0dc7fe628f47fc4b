// Close approaches of the light bodies (comets, asteroids) to the heavy
// ones, found while the system steps, forwards or backwards in time. The
// watch only reads states: a step gives the same bits whether it watches
// or not.
//
// Every step, a light body is first tested from the start states alone: a
// pair whose distance exceeds the heavy body's watch radius by more than
// the two bodies can cover in the step at the most speed their orbits
// about the Sun allow is far (a few operations per pair, vectorised; a
// body far from every heavy one is passed by for up to two days). For the
// bodies left, the states at both ends of the step bound each pair's least
// distance over the step from below: the cubic through both ends'
// relative positions and velocities, less the most the true path can
// stray from it (bounded by the fourth derivative of the motion in the
// fields of the Sun and the heavy bodies), and for the Sun also the
// perihelion of the orbit when it falls within the step. A body with a
// pair whose bound comes inside that pair's radius is near: the step is
// crossed again for it and the heavy bodies, in sub-steps of a minute
// within a million km, and every pair whose distance turns from falling to
// rising inside its radius there is a pass, placed on the cubic through
// the sub-step's ends. The finer path goes on from step to step while the
// body stays near, so that the errors the long steps make while a heavy
// body's pull grows stay out of it (in the plain step it begins up to
// HEAD_START steps before the body came near, for the same reason), and a
// little past the step where the long steps have already turned and it
// has not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "nbody/body.h"

// One pass of a light body by a heavy one, at the least distance.
struct nbApproach {
    std::string object;     // the light body
    std::string with;       // the heavy body it passed
    double jd = 0;          // time of the least distance
    double distance = 0;    // m, centre to centre
    double speed = 0;       // m/s, of one relative to the other then
    double with_radius = 0; // m, the heavy body's radius
};

class nbApproachWatch {
public:
    // How the step that is watched moves the bodies, and so how the step
    // is crossed again: the semi-implicit Euler step's own scheme in
    // sub-steps, or (for the high-accuracy mode) classic fourth-order
    // Runge-Kutta sub-steps, whose error at a minute is far below that of
    // the adaptive integrator's tolerance over the encounter.
    enum class Scheme { SemiImplicitEuler, RungeKutta4 };

    // The default watch radius of a heavy body by name, m: 0.05 AU for the
    // Earth and the Moon, 0.1 AU for the other planets; 0.05 AU for Pluto
    // (about its Hill sphere) and for the Sun (some eleven solar radii: the
    // sungrazing comets, not every perihelion); 0.1 AU for any other heavy
    // body.
    static double default_radius(const std::string& body);
    // The sub-step of the re-crossed steps within a million km of a heavy
    // body watched, s; farther out they grow with the distance.
    static constexpr double SUBSTEP = 60.0;

    nbApproachWatch();

    bool on() const { return on_; }
    void set_on(bool on) { on_ = on; }

    double radius(const std::string& body) const;
    // One body's radius, m; 0 or less stops watching that body.
    void set_radius(const std::string& body, double metres);
    // Every heavy body's radius at once, m, forgetting the single ones; a
    // single one set afterwards stands beside it.
    void set_every_radius(double metres);

    // In time order. A pass is listed once: one found again (the same
    // pair, within a minute or, for slow passes, within half the time the
    // pass takes to cover its least distance) is not added.
    const std::vector<nbApproach>& events() const { return events_; }
    // Forgets the events; serial() changes, so that a reader sees the list
    // start again even if as many events come back.
    void clear();
    // Differs between any two watches and after each clear.
    std::uint64_t serial() const { return serial_; }

    // The system's share of a step of dt seconds (negative backwards in
    // time), in this order: begin_step with the start states (the heavy
    // ones first, `heavy` of them), scan over the light bodies in any
    // pieces (`share` 0 or 1, one per thread), then end_step with the
    // states at the end. `arrangement` changes whenever the order of the
    // bodies does; the kept tracks then go.
    void begin_step(const nbBodyState* states, const std::vector<nbBody*>& order, std::size_t heavy,
                    double dt, std::uint64_t arrangement);
    void scan(const nbBodyState* states, std::size_t first, std::size_t last, int share);
    // The most light bodies scan_piece takes.
    static constexpr std::size_t PIECE = 64;
    // The same for at most PIECE light bodies from `from` on, whose positions
    // the caller has laid out in x, y, z (each readable to PIECE entries; what
    // lies past `count` is not looked at).
    void scan_piece(const double* x, const double* y, const double* z, const nbBodyState* states,
                    std::size_t from, std::size_t count, int share);
    // `time` is the JD at the start of the step.
    void end_step(const nbBodyState* states, const std::vector<nbBody*>& order, double time,
                  double dt, Scheme scheme);

private:
    struct Candidate {
        std::uint32_t index;
        vec3d position, velocity;
    };
    // The steps of its start states a track keeps before it begins, in the
    // plain step.
    static constexpr std::size_t HEAD_START = 4;
    // A light body's start state at step `step`.
    struct Waiting {
        std::uint32_t step;
        vec3d position, velocity;
    };
    // The heavy bodies' start states at step `step`, which began at `time`.
    struct Snapshot {
        std::uint32_t step = 0;
        double time = 0;
        std::vector<vec3d> position, velocity;
    };
    // A light body's finer path: once begun, its and the heavy bodies'
    // states (heavy first, light last) `elapsed` seconds along the
    // direction of time after `origin` (a JD), where it began; before,
    // its start states while it may come near.
    struct Track {
        bool begun = false;
        double origin = 0;
        double elapsed = 0;
        std::vector<vec3d> position, velocity;
        std::vector<Waiting> waiting;
        bool seen = false; // scanned as a candidate in the current step
    };
    // The heavy bodies at the start of the step, as arrays for the scan.
    struct Heavy {
        std::vector<double> x, y, z, vx, vy, vz, mass, radius;
        // The radius outside which the bounds take a light body to stay:
        // the watch radius, or for a body not watched its default one.
        std::vector<double> outside;
        // The most distance within which a pair may come inside the radius
        // in one step, less the light body's share (its speed bound times
        // the step), and the same over the steps a far body is passed by;
        // negative infinity for a body not watched.
        std::vector<double> reach, horizon;
    };
    // The end of the step a bound starts from, for the heavy bodies: the
    // states the step reached (the high-accuracy mode's follow the motion
    // itself), or for the plain step the second-order expansion of the
    // motion from the start, which its finer path follows where one long
    // step of its own does not. With it, bounds over the step on each heavy
    // body's speed about the Sun, its acceleration and the first and second
    // derivatives of that; the heavy body nearest it and a bound on their
    // distance.
    struct Ends {
        bool expanded = false;
        std::vector<vec3d> position, velocity;
        std::vector<double> speed, accel, jerk, fourth, companion_distance;
        std::vector<std::size_t> companion;
    };
    // A piece of light bodies laid out for the scan's vectors.
    struct Scratch {
        static constexpr std::size_t SIZE = PIECE;
        double x[SIZE], y[SIZE], z[SIZE], vx[SIZE], vy[SIZE], vz[SIZE];
        double reach[SIZE], horizon[SIZE];
        std::int64_t unsafe[SIZE];
        std::uint8_t index[SIZE]; // of each lane's body in the piece
    };
    // Each light body's share of the reach: its speed bound about the Sun
    // times the step, and times the steps it may be passed by.
    void light_reach(Scratch& w, std::size_t lanes) const;
    // Flags the light bodies of the piece that may come near heavy body k
    // before skip_ more steps.
    static void flag_near(Scratch& w, std::size_t lanes, const Heavy& h, std::size_t k);

    // Fills in the bounds of `ends`, whose positions and velocities are set.
    void bound_heavy(Ends& ends) const;
    // The accelerations of the heavy bodies at the start of the step, and
    // that of a light body at p.
    void heavy_accelerations(std::vector<vec3d>& a) const;
    vec3d light_acceleration(const vec3d& p) const;
    // Whether the light body that started the step as `start` and ended it
    // at p, v (heavy bodies at `ends`) may have come within a watched
    // radius in the step; `rising` receives, by heavy body, whether the
    // distance rises at the end.
    bool near(const Candidate& start, const vec3d& p, const vec3d& v, const Ends& ends,
              std::vector<char>& rising) const;
    // Begins the finer path at the earliest start kept, or at this step's.
    void begin_track(Track& track, const Candidate& now);
    void cross(std::uint32_t index, Track& track, const std::vector<nbBody*>& order, double until,
               const std::vector<char>& rising, Scheme scheme);
    void record(nbApproach event);

    bool on_ = true;
    std::map<std::string, double> radii_;
    double every_ = -1; // the radius of the bodies without one of their own; < 0: the defaults
    std::vector<nbApproach> events_;
    double widest_ = 0; // the longest time in events_ within which a pass is the same, days
    std::uint64_t serial_;
    Heavy heavy_;
    Ends reached_, expanded_;
    std::size_t n_heavy_ = 0;
    double dt_ = 0;
    double span_ = 0;      // |dt|
    double direction_ = 1; // the sign of dt
    // What the heavy bodies' pulls may add to any speed outside their radii.
    double extra_speed_ = 0;
    std::vector<Candidate> candidates_[2];
    Scratch scratch_[2];
    std::map<std::uint32_t, Track> tracks_;
    Snapshot starts_[HEAD_START]; // by step, modulo HEAD_START
    double time_ = 0;             // the JD at the start of the step
    std::uint64_t arrangement_ = 0;
    // By index in the step's order: the step at which a light body is
    // scanned next. Forgotten with the order, the step length or a radius.
    // Four bytes each: the scan reads them all every step, beside the store.
    std::vector<std::uint32_t> due_;
    std::uint32_t steps_ = 0;
    bool rescan_ = true;
    std::size_t sun_ = 0; // the heaviest of the heavy bodies
    double skip_ = 0;     // steps a far light body is passed by
};
