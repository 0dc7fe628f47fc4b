#include "nbody/approach_watch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

constexpr double PI = 3.14159265358979323846;

// Heavy bodies and one light body moved together over the re-crossed step:
// the heavy ones pull one another and the light one, which pulls nothing.
struct Bodies {
    std::vector<vec3d> p, v; // the heavy ones, then the light one last
    std::vector<double> mass;

    std::size_t light() const { return p.size() - 1; }

    void accelerations(const std::vector<vec3d>& at, std::vector<vec3d>& a) const {
        const std::size_t n = at.size(), heavy = n - 1;
        a.assign(n, vec3d());
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < heavy; ++k) {
                if (k == i)
                    continue;
                // A unit mass on i: the pull is then the acceleration.
                nbBody::accumulate_pull(at[i].x, at[i].y, at[i].z, 1.0, at[k].x, at[k].y, at[k].z,
                                        mass[k], a[i].x, a[i].y, a[i].z);
            }
    }
};

void euler_substep(Bodies& b, double h, std::vector<vec3d>& a) {
    b.accelerations(b.p, a);
    for (std::size_t i = 0; i < b.p.size(); ++i) {
        b.v[i] += a[i] * h;
        b.p[i] += b.v[i] * h;
    }
}

void rk4_substep(Bodies& b, double h, std::vector<vec3d> (&w)[8]) {
    const std::size_t n = b.p.size();
    std::vector<vec3d>&p2 = w[0], &v2 = w[1], &k1 = w[2], &k2 = w[3], &k3 = w[4], &k4 = w[5];
    std::vector<vec3d>&v3 = w[6], &v4 = w[7];
    p2.resize(n);
    v2.resize(n);
    v3.resize(n);
    v4.resize(n);
    b.accelerations(b.p, k1);
    for (std::size_t i = 0; i < n; ++i) {
        p2[i] = b.p[i] + b.v[i] * (h / 2);
        v2[i] = b.v[i] + k1[i] * (h / 2);
    }
    b.accelerations(p2, k2);
    for (std::size_t i = 0; i < n; ++i) {
        p2[i] = b.p[i] + v2[i] * (h / 2);
        v3[i] = b.v[i] + k2[i] * (h / 2);
    }
    b.accelerations(p2, k3);
    for (std::size_t i = 0; i < n; ++i) {
        p2[i] = b.p[i] + v3[i] * h;
        v4[i] = b.v[i] + k3[i] * h;
    }
    b.accelerations(p2, k4);
    for (std::size_t i = 0; i < n; ++i) {
        b.p[i] += (b.v[i] + (v2[i] + v3[i]) * 2 + v4[i]) * (h / 6);
        b.v[i] += (k1[i] + (k2[i] + k3[i]) * 2 + k4[i]) * (h / 6);
    }
}

// The cubic (in s from 0 to 1) through relative positions r0, r1 with
// tangents m0, m1 (the relative velocities times the interval) at its ends.
struct Hermite {
    vec3d r0, m0, r1, m1;

    vec3d at(double s) const {
        const double s2 = s * s, s3 = s2 * s;
        return r0 * (2 * s3 - 3 * s2 + 1) + m0 * (s3 - 2 * s2 + s) + r1 * (-2 * s3 + 3 * s2) +
               m1 * (s3 - s2);
    }
    vec3d rate(double s) const {
        const double s2 = s * s;
        return r0 * (6 * s2 - 6 * s) + m0 * (3 * s2 - 4 * s + 1) + r1 * (-6 * s2 + 6 * s) +
               m1 * (3 * s2 - 2 * s);
    }
    vec3d second(double s) const {
        return r0 * (12 * s - 6) + m0 * (6 * s - 4) + r1 * (6 - 12 * s) + m1 * (6 * s - 2);
    }

    // A lower bound on the cubic's least distance from the origin: the
    // least distance of each of 16 chords, less the most the curve strays
    // from its chord (an eighth of its second derivative, which is linear,
    // times the chord's interval squared).
    double least_bound() const {
        constexpr int CHORDS = 16;
        double least = INFINITY;
        vec3d a = r0;
        double bend_a = second(0).length();
        for (int i = 1; i <= CHORDS; ++i) {
            const double s = double(i) / CHORDS;
            const vec3d b = at(s);
            const double bend_b = second(s).length();
            const vec3d d = b - a;
            const double d2 = d.length_squared();
            const double f = d2 > 0 ? std::clamp(-a.dot(d) / d2, 0.0, 1.0) : 0.0;
            const double chord = (a + d * f).length();
            least = std::min(least, chord - std::max(bend_a, bend_b) / (8.0 * CHORDS * CHORDS));
            a = b;
            bend_a = bend_b;
        }
        return least;
    }
};

// The least distance on the cubic through a sub-step of h seconds whose
// distance falls at its start and rises at its end: the fraction s, the
// distance and the relative speed there.
void least_on_cubic(const vec3d& r0, const vec3d& u0, const vec3d& r1, const vec3d& u1, double h,
                    double& s_min, double& distance, double& speed) {
    const Hermite cubic{r0, u0 * h, r1, u1 * h};
    // Bisect on the sign of r.r'.
    double lo = 0, hi = 1;
    for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        if (cubic.at(mid).dot(cubic.rate(mid)) < 0)
            lo = mid;
        else
            hi = mid;
    }
    s_min = (lo + hi) / 2;
    distance = cubic.at(s_min).length();
    speed = cubic.rate(s_min).length() / h;
}

// The two-body orbit of a relative position r and velocity u about a mass
// of gravitational parameter gm.
struct Conic {
    double r = 0;
    double energy = 0; // per unit mass
    double q = 0;      // the least distance on the orbit
    double top = 0;    // the most speed on the orbit, at q
    double a = 0;      // semi-major axis; negative or infinite for open orbits

    Conic(const vec3d& rel, const vec3d& u, double gm) {
        r = rel.length();
        const double v2 = u.length_squared();
        energy = v2 / 2 - gm / r;
        const double h = rel.cross(u).length();
        const double e = std::sqrt(std::max(0.0, 1 + 2 * energy * h * h / (gm * gm)));
        q = h * h / (gm * (1 + e));
        top = h > 0 ? std::max(gm * (1 + e) / h, std::sqrt(v2)) : INFINITY;
        a = energy < 0 ? -gm / (2 * energy) : INFINITY;
    }
    // Whether a whole turn takes under twice `span` seconds, so that both
    // ends of the step may fall beside a perihelion between them.
    bool short_turn(double gm, double span) const {
        return a < INFINITY && a * a * a < gm * (span / PI) * (span / PI);
    }
};

// A lower bound on a body's distance from the Sun over a step, from its
// orbit about the Sun at both ends (distances rising, in the direction of
// time, where `rising`): the perihelion if it may lie within the step,
// else the nearer end; less what the other bodies' pulls (`push`, m/s^2 at
// most) can move it in the step.
double sun_lower_bound(const Conic& c0, bool rising0, const Conic& c1, bool rising1, double gm,
                       double span, double push) {
    const bool perihelion =
        (!rising0 && rising1) || c0.short_turn(gm, span) || c1.short_turn(gm, span);
    const double base = perihelion ? std::min(c0.q, c1.q) : std::min(c0.r, c1.r);
    return 0.98 * base - push * span * span / 2;
}

// The most speed about the Sun over a step whose least distance from it is
// at least `rho`, from the energy at both ends.
double speed_bound(const Conic& c0, const Conic& c1, double gm, double rho) {
    if (!(rho > 0))
        return INFINITY;
    const double v2 = std::max(2 * std::max(c0.energy, c1.energy) + 2 * gm / rho,
                               2 * std::max(c0.energy + gm / c0.r, c1.energy + gm / c1.r));
    return 1.02 * std::sqrt(std::max(0.0, v2));
}

// A bound on the second derivative of the pull of a mass (gravitational
// parameter gm) on a body at distance at least rho, moving at most at
// `speed` relative to it with at most `accel` relative acceleration:
// differentiating -gm r/|r|^3 twice gives at most
// gm (2 accel / rho^3 + 6 speed^2 / rho^4).
double pull_bend(double gm, double rho, double speed, double accel) {
    const double r2 = rho * rho;
    return gm * (2 * accel / (r2 * rho) + 6 * speed * speed / (r2 * r2));
}

// A bound on the rate of change of that pull: gm 2 speed / rho^3.
double pull_rate(double gm, double rho, double speed) {
    return gm * 2 * speed / (rho * rho * rho);
}

double same_pass_window(const nbApproach& e) {
    // Two minima of one pair are at least a turn of their orbit about each
    // other apart, 2 pi d / v or more: half of d / v is the same pass.
    const double half = e.speed > 0 ? 0.5 * e.distance / e.speed : INFINITY;
    return std::clamp(half, 60.0, 10 * SECONDS_PER_DAY) / SECONDS_PER_DAY;
}

} // namespace

// The scan's one loop, over the light bodies due of a piece for one heavy
// body: built for the widest vectors the CPU has (the flags do not depend
// on which), since it runs for every pair scanned. The piece holds each
// light body's share of the reach over the steps it may be passed by, and
// the loop needs neither velocities nor a branch.
__attribute__((target_clones("avx512f", "avx2", "default"))) void
nbApproachWatch::flag_near(Scratch& w, std::size_t lanes, const Heavy& h, std::size_t k) {
    const double hx = h.x[k], hy = h.y[k], hz = h.z[k], horizon = h.horizon[k];
    for (std::size_t j = 0; j < lanes; ++j) {
        const double rx = w.x[j] - hx, ry = w.y[j] - hy, rz = w.z[j] - hz;
        const double d2 = rx * rx + ry * ry + rz * rz;
        const double later = horizon + w.horizon[j];
        w.unsafe[j] |= std::int64_t(d2 < later * later) & std::int64_t(later > 0);
    }
}

// The most speed of a light body about the Sun is that at the perihelion of
// its orbit, gm (1 + e) / h, which is A + sqrt(A^2 + 2 E) with A = gm / h
// (h = |r x v|, E the energy).
__attribute__((target_clones("avx512f", "avx2", "default"))) void
nbApproachWatch::light_reach(Scratch& w, std::size_t lanes) const {
    const double sx = heavy_.x[sun_], sy = heavy_.y[sun_], sz = heavy_.z[sun_];
    const double svx = heavy_.vx[sun_], svy = heavy_.vy[sun_], svz = heavy_.vz[sun_];
    const double gm = GRAVITATIONAL_CONSTANT * heavy_.mass[sun_];
    const double step = span_, later = span_ * (skip_ + 1);
    for (std::size_t j = 0; j < lanes; ++j) {
        const double rx = w.x[j] - sx, ry = w.y[j] - sy, rz = w.z[j] - sz;
        const double ux = w.vx[j] - svx, uy = w.vy[j] - svy, uz = w.vz[j] - svz;
        const double hx = ry * uz - rz * uy, hy = rz * ux - rx * uz, hz = rx * uy - ry * ux;
        const double a = gm / std::sqrt(hx * hx + hy * hy + hz * hz);
        const double two_energy =
            ux * ux + uy * uy + uz * uz - 2 * gm / std::sqrt(rx * rx + ry * ry + rz * rz);
        const double speed = 1.02 * (a + std::sqrt(std::max(0.0, a * a + two_energy))) + 500;
        w.reach[j] = speed * step;
        w.horizon[j] = speed * later;
    }
}

double nbApproachWatch::default_radius(const std::string& body) {
    if (body == "Earth" || body == "Moon" || body == "Sun" || body == "Pluto")
        return 0.05 * ASTRONOMICAL_UNIT;
    return 0.1 * ASTRONOMICAL_UNIT;
}

nbApproachWatch::nbApproachWatch() : serial_(next_serial()) {}

double nbApproachWatch::radius(const std::string& body) const {
    auto it = radii_.find(body);
    if (it != radii_.end())
        return it->second;
    return every_ >= 0 ? every_ : default_radius(body);
}

void nbApproachWatch::set_radius(const std::string& body, double metres) {
    radii_[body] = metres;
    rescan_ = true;
}

void nbApproachWatch::set_every_radius(double metres) {
    radii_.clear();
    every_ = std::max(0.0, metres);
    rescan_ = true;
}

void nbApproachWatch::clear() {
    events_.clear();
    widest_ = 0;
    serial_ = next_serial();
}

void nbApproachWatch::begin_step(const nbBodyState* states, const std::vector<nbBody*>& order,
                                 std::size_t heavy, double dt, std::uint64_t arrangement) {
    // A finer path runs one way in time: turning back starts afresh.
    if (arrangement != arrangement_ || heavy != n_heavy_ || (dt < 0) != (dt_ < 0)) {
        tracks_.clear();
        for (Snapshot& at : starts_)
            at.position.clear();
        arrangement_ = arrangement;
        rescan_ = true;
    }
    // A skip reckoned for another step length or other radii does not hold;
    // nor one past the counter's end, which starts again.
    if (steps_ >= 0xFFFF0000u) {
        steps_ = 0;
        rescan_ = true;
    }
    if (rescan_ || dt != dt_ || due_.size() != order.size()) {
        due_.assign(order.size(), 0);
        rescan_ = false;
    }
    ++steps_;
    n_heavy_ = heavy;
    dt_ = dt;
    span_ = std::abs(dt);
    direction_ = dt < 0 ? -1 : 1;
    skip_ = std::min(1e6, std::floor(2 * SECONDS_PER_DAY / span_));
    Heavy& h = heavy_;
    for (auto* v : {&h.x, &h.y, &h.z, &h.vx, &h.vy, &h.vz, &h.mass, &h.radius, &h.outside, &h.reach,
                    &h.horizon})
        v->resize(heavy);
    sun_ = 0;
    for (std::size_t k = 0; k < heavy; ++k) {
        const nbBodyState& s = states[k];
        h.x[k] = s.position.x;
        h.y[k] = s.position.y;
        h.z[k] = s.position.z;
        h.vx[k] = s.velocity.x;
        h.vy[k] = s.velocity.y;
        h.vz[k] = s.velocity.z;
        h.mass[k] = s.mass;
        h.radius[k] = radius(order[k]->name());
        h.outside[k] = h.radius[k] > 0 ? h.radius[k] : default_radius(order[k]->name());
        if (s.mass > states[sun_].mass)
            sun_ = k;
    }
    // Outside their radii (or, for a body not watched, its default one)
    // the heavy bodies' pulls can add at most their escape speeds there to
    // a light body's speed about the Sun; a kilometre per second more for
    // the change of its orbit's energy in the step.
    extra_speed_ = 1000;
    for (std::size_t k = 0; k < heavy; ++k) {
        if (k == sun_)
            continue;
        extra_speed_ += std::sqrt(2 * GRAVITATIONAL_CONSTANT * h.mass[k] / h.outside[k]);
    }
    // A pair comes within the radius in the step only if its distance at
    // the start is at most the radius plus the step times the most
    // relative speed: the two speeds about the Sun at their orbits'
    // perihelia (two km/s more for the heavy ones, whose orbits the others
    // bend: the Moon's), and what the pulls add.
    const double gm = GRAVITATIONAL_CONSTANT * h.mass[sun_];
    const vec3d sun_p(h.x[sun_], h.y[sun_], h.z[sun_]), sun_v(h.vx[sun_], h.vy[sun_], h.vz[sun_]);
    for (std::size_t k = 0; k < heavy; ++k) {
        if (!(h.radius[k] > 0)) {
            h.reach[k] = h.horizon[k] = -INFINITY;
            continue;
        }
        const double own =
            k == sun_
                ? 0
                : 1.02 * Conic(states[k].position - sun_p, states[k].velocity - sun_v, gm).top +
                      2000;
        h.reach[k] = h.radius[k] + (own + extra_speed_) * span_;
        h.horizon[k] = h.radius[k] + (own + extra_speed_) * span_ * (skip_ + 1);
    }
    candidates_[0].clear();
    candidates_[1].clear();
}

void nbApproachWatch::scan(const nbBodyState* states, std::size_t first, std::size_t last,
                           int share) {
    Scratch& w = scratch_[share];
    for (std::size_t from = first; from < last; from += Scratch::SIZE) {
        const std::size_t count = std::min(Scratch::SIZE, last - from);
        for (std::size_t j = 0; j < count; ++j) {
            const vec3d& p = states[from + j].position;
            w.x[j] = p.x;
            w.y[j] = p.y;
            w.z[j] = p.z;
        }
        scan_piece(w.x, w.y, w.z, states, from, count, share);
    }
}

void nbApproachWatch::scan_piece(const double* x, const double* y, const double* z,
                                 const nbBodyState* states, std::size_t from, std::size_t count,
                                 int share) {
    const std::size_t na = n_heavy_;
    Scratch& w = scratch_[share];
    // Most bodies are passed by at most steps: the vectors take only those
    // due, packed together (in place, when the caller's positions are the
    // scratch's own: a body only moves down).
    std::size_t due = 0;
    for (std::size_t j = 0; j < count; ++j) {
        w.index[due] = std::uint8_t(j);
        due += due_[from + j] <= steps_;
    }
    if (due == 0)
        return;
    for (std::size_t i = 0; i < due; ++i) {
        const std::size_t j = w.index[i];
        const vec3d& v = states[from + j].velocity;
        w.x[i] = x[j];
        w.y[i] = y[j];
        w.z[i] = z[j];
        w.vx[i] = v.x;
        w.vy[i] = v.y;
        w.vz[i] = v.z;
    }
    // Whole blocks of the widest vectors; the lanes past the bodies on a
    // plain orbit, with a reach below every distance.
    const std::size_t lanes = std::min(Scratch::SIZE, (due + 7) / 8 * 8);
    for (std::size_t i = due; i < lanes; ++i) {
        w.x[i] = heavy_.x[sun_] + ASTRONOMICAL_UNIT;
        w.y[i] = heavy_.y[sun_];
        w.z[i] = heavy_.z[sun_];
        w.vx[i] = heavy_.vx[sun_];
        w.vy[i] = heavy_.vy[sun_] + 30000;
        w.vz[i] = heavy_.vz[sun_];
    }
    light_reach(w, lanes);
    for (std::size_t i = 0; i < lanes; ++i) {
        if (i >= due)
            w.reach[i] = w.horizon[i] = -INFINITY;
        w.unsafe[i] = 0;
    }
    for (std::size_t k = 0; k < na; ++k)
        if (heavy_.radius[k] > 0)
            flag_near(w, lanes, heavy_, k);
    // The few that may come near within the steps passed by: whether they
    // may in this one.
    std::vector<Candidate>& out = candidates_[share];
    for (std::size_t i = 0; i < due; ++i) {
        const std::size_t j = from + w.index[i];
        bool flag = false;
        for (std::size_t k = 0; k < na && w.unsafe[i] && !flag; ++k) {
            const double rx = w.x[i] - heavy_.x[k], ry = w.y[i] - heavy_.y[k];
            const double rz = w.z[i] - heavy_.z[k], near = heavy_.reach[k] + w.reach[i];
            flag = near > 0 && rx * rx + ry * ry + rz * rz < near * near;
        }
        if (!flag) {
            due_[j] = steps_ + 1 + (w.unsafe[i] || !(skip_ >= 1) ? 0 : std::uint32_t(skip_));
            continue;
        }
        out.push_back({std::uint32_t(j), states[j].position, states[j].velocity});
    }
}

void nbApproachWatch::heavy_accelerations(std::vector<vec3d>& a) const {
    const std::size_t na = n_heavy_;
    a.assign(na, vec3d());
    for (std::size_t k = 0; k < na; ++k)
        for (std::size_t m = 0; m < na; ++m)
            if (m != k)
                nbBody::accumulate_pull(heavy_.x[k], heavy_.y[k], heavy_.z[k], 1.0, heavy_.x[m],
                                        heavy_.y[m], heavy_.z[m], heavy_.mass[m], a[k].x, a[k].y,
                                        a[k].z);
}

vec3d nbApproachWatch::light_acceleration(const vec3d& p) const {
    vec3d a;
    for (std::size_t k = 0; k < n_heavy_; ++k)
        nbBody::accumulate_pull(p.x, p.y, p.z, 1.0, heavy_.x[k], heavy_.y[k], heavy_.z[k],
                                heavy_.mass[k], a.x, a.y, a.z);
    return a;
}

void nbApproachWatch::bound_heavy(Ends& b) const {
    const std::size_t na = n_heavy_;
    for (auto* v : {&b.speed, &b.accel, &b.jerk, &b.fourth, &b.companion_distance})
        v->assign(na, 0);
    b.companion.assign(na, na);
    const double gm_sun = GRAVITATIONAL_CONSTANT * heavy_.mass[sun_];
    auto start_position = [&](std::size_t k) {
        return vec3d(heavy_.x[k], heavy_.y[k], heavy_.z[k]);
    };
    auto start_velocity = [&](std::size_t k) {
        return vec3d(heavy_.vx[k], heavy_.vy[k], heavy_.vz[k]);
    };
    // Between heavy bodies other than the Sun: a fifth of the nearer end's
    // distance off and half as fast again at most (the Moon about the
    // Earth moves between 0.88 and 1.0 of its greatest distance).
    std::vector<double> rho(na * na, INFINITY), speed(na * na, 0);
    for (std::size_t k = 0; k < na; ++k)
        for (std::size_t m = 0; m < na; ++m) {
            if (k == m || k == sun_ || m == sun_)
                continue;
            const vec3d r0 = start_position(k) - start_position(m);
            const vec3d r1 = b.position[k] - b.position[m];
            const vec3d u0 = start_velocity(k) - start_velocity(m);
            const vec3d u1 = b.velocity[k] - b.velocity[m];
            rho[k * na + m] = 0.8 * std::min(r0.length(), r1.length());
            speed[k * na + m] = 1.5 * std::max(u0.length(), u1.length()) + 1000;
            const double farthest = 1.25 * std::max(r0.length(), r1.length());
            if (b.companion[k] == na || farthest < b.companion_distance[k]) {
                b.companion[k] = m;
                b.companion_distance[k] = farthest;
            }
        }
    // About the Sun, as for the light bodies, pushed by the others.
    for (std::size_t k = 0; k < na; ++k) {
        if (k == sun_)
            continue;
        double push = 0;
        for (std::size_t m = 0; m < na; ++m)
            if (m != k && m != sun_)
                push +=
                    GRAVITATIONAL_CONSTANT * heavy_.mass[m] / (rho[k * na + m] * rho[k * na + m]);
        const vec3d s0 = start_position(k) - start_position(sun_);
        const vec3d w0 = start_velocity(k) - start_velocity(sun_);
        const vec3d s1 = b.position[k] - b.position[sun_], w1 = b.velocity[k] - b.velocity[sun_];
        const Conic c0(s0, w0, gm_sun), c1(s1, w1, gm_sun);
        const double lower = sun_lower_bound(c0, s0.dot(w0) * direction_ >= 0, c1,
                                             s1.dot(w1) * direction_ >= 0, gm_sun, span_, push);
        rho[k * na + sun_] = rho[sun_ * na + k] = lower;
        b.speed[k] = speed_bound(c0, c1, gm_sun, lower) + 2000;
        speed[k * na + sun_] = speed[sun_ * na + k] = b.speed[k];
    }
    for (std::size_t k = 0; k < na; ++k)
        for (std::size_t m = 0; m < na; ++m)
            if (m != k) {
                const double r = rho[k * na + m], gm = GRAVITATIONAL_CONSTANT * heavy_.mass[m];
                b.accel[k] += r > 0 ? gm / (r * r) : INFINITY;
                b.jerk[k] += r > 0 ? pull_rate(gm, r, speed[k * na + m]) : INFINITY;
            }
    for (std::size_t k = 0; k < na; ++k)
        for (std::size_t m = 0; m < na; ++m)
            if (m != k) {
                const double r = rho[k * na + m];
                b.fourth[k] += r > 0 ? pull_bend(GRAVITATIONAL_CONSTANT * heavy_.mass[m], r,
                                                 speed[k * na + m], b.accel[k] + b.accel[m])
                                     : INFINITY;
            }
}

bool nbApproachWatch::near(const Candidate& start, const vec3d& p, const vec3d& v, const Ends& ends,
                           std::vector<char>& rising) const {
    const std::size_t na = n_heavy_;
    const double span = span_, dir = direction_;
    const double gm_sun = GRAVITATIONAL_CONSTANT * heavy_.mass[sun_];
    std::vector<vec3d> r0(na), u0(na), r1(na), u1(na);
    for (std::size_t k = 0; k < na; ++k) {
        r0[k] = start.position - vec3d(heavy_.x[k], heavy_.y[k], heavy_.z[k]);
        u0[k] = start.velocity - vec3d(heavy_.vx[k], heavy_.vy[k], heavy_.vz[k]);
        r1[k] = p - ends.position[k];
        u1[k] = v - ends.velocity[k];
        rising[k] = r1[k].dot(u1[k]) * dir >= 0;
    }
    // The least distance from the Sun and the most speed about it over the
    // step, outside the other heavy bodies' radii.
    double push = 0;
    for (std::size_t k = 0; k < na; ++k)
        if (k != sun_)
            push +=
                GRAVITATIONAL_CONSTANT * heavy_.mass[k] / (heavy_.outside[k] * heavy_.outside[k]);
    const Conic c0(r0[sun_], u0[sun_], gm_sun), c1(r1[sun_], u1[sun_], gm_sun);
    const double from_sun = sun_lower_bound(c0, r0[sun_].dot(u0[sun_]) * dir >= 0, c1, rising[sun_],
                                            gm_sun, span, push);
    if (!(from_sun > 0))
        return true;
    const double top = speed_bound(c0, c1, gm_sun, from_sun) + extra_speed_;
    // Each pair's least distance at the most relative speed from both
    // ends, and the least the bounds below may take it to be: the radius
    // outside which they hold.
    std::vector<double> lower(na), rho(na);
    double accel = 0;
    for (std::size_t k = 0; k < na; ++k) {
        if (k == sun_) {
            lower[k] = rho[k] = from_sun;
        } else {
            lower[k] = (r0[k].length() + r1[k].length() - (top + ends.speed[k]) * span) / 2;
            rho[k] = std::max(lower[k], heavy_.outside[k]);
        }
        accel += GRAVITATIONAL_CONSTANT * heavy_.mass[k] / (rho[k] * rho[k]);
    }
    // The light body's motion: the first and second derivatives of each
    // pull on it.
    double jerk = 0, fourth = 0;
    for (std::size_t k = 0; k < na; ++k) {
        const double gm = GRAVITATIONAL_CONSTANT * heavy_.mass[k];
        const double speed = top + (k == sun_ ? 0 : ends.speed[k]);
        jerk += pull_rate(gm, rho[k], speed);
        fourth += pull_bend(gm, rho[k], speed, accel + ends.accel[k]);
    }
    // The cubic through the relative states at both ends strays from the
    // relative path by at most the fourth derivative times span^4 / 384;
    // ends expanded to second order from the start are off the motion's
    // by at most jerk span^3 / 6 and jerk span^2 / 2, which move the cubic
    // by at most (1/6 + 4/27 / 2) jerk span^3.
    const double span3 = span * span * span, span4 = span3 * span / 384;
    const double expansion = ends.expanded ? (1.0 / 6 + 2.0 / 27) * span3 : 0;
    std::vector<double> cubic(na, NAN);
    auto least = [&](std::size_t k) {
        if (std::isnan(cubic[k])) {
            const Hermite h{r0[k], u0[k] * (dir * span), r1[k], u1[k] * (dir * span)};
            cubic[k] = std::max(lower[k], h.least_bound() - (fourth + ends.fourth[k]) * span4 -
                                              (jerk + ends.jerk[k]) * expansion);
        }
        return cubic[k];
    };
    for (std::size_t k = 0; k < na; ++k) {
        const double r = heavy_.radius[k];
        if (!(r > 0) || lower[k] >= r)
            continue;
        double bound = least(k);
        // A body close beside another (the Moon beside the Earth) is no
        // nearer than the other less their distance.
        const std::size_t c = ends.companion[k];
        if (bound < r && c < na && ends.companion_distance[k] < r)
            bound = std::max(bound, least(c) - ends.companion_distance[k]);
        if (bound < r)
            return true;
    }
    return false;
}

void nbApproachWatch::end_step(const nbBodyState* states, const std::vector<nbBody*>& order,
                               double time, double dt, Scheme scheme) {
    const std::size_t na = n_heavy_;
    // The plain step's long steps stray from the motion its finer path
    // follows: a body is near if it is so on the states reached or on the
    // motion expanded from the start.
    const bool expand = scheme == Scheme::SemiImplicitEuler;
    time_ = time;
    if (!candidates_[0].empty() || !candidates_[1].empty()) {
        if (expand) {
            Snapshot& at = starts_[steps_ % HEAD_START];
            at.step = steps_;
            at.time = time;
            at.position.resize(na);
            at.velocity.resize(na);
            for (std::size_t k = 0; k < na; ++k) {
                at.position[k] = vec3d(heavy_.x[k], heavy_.y[k], heavy_.z[k]);
                at.velocity[k] = vec3d(heavy_.vx[k], heavy_.vy[k], heavy_.vz[k]);
            }
        }
        reached_.position.resize(na);
        reached_.velocity.resize(na);
        for (std::size_t k = 0; k < na; ++k) {
            reached_.position[k] = states[k].position;
            reached_.velocity[k] = states[k].velocity;
        }
        bound_heavy(reached_);
        if (expand) {
            std::vector<vec3d> a;
            heavy_accelerations(a);
            expanded_.expanded = true;
            expanded_.position.resize(na);
            expanded_.velocity.resize(na);
            for (std::size_t k = 0; k < na; ++k) {
                const vec3d p0(heavy_.x[k], heavy_.y[k], heavy_.z[k]);
                const vec3d v0(heavy_.vx[k], heavy_.vy[k], heavy_.vz[k]);
                expanded_.position[k] = p0 + v0 * dt + a[k] * (dt * dt / 2);
                expanded_.velocity[k] = v0 + a[k] * dt;
            }
            bound_heavy(expanded_);
        }
    }
    std::vector<char> rising(na), rising_expanded(na);
    for (const std::vector<Candidate>& list : candidates_)
        for (const Candidate& c : list) {
            const nbBodyState& end = states[c.index];
            bool close = near(c, end.position, end.velocity, reached_, rising);
            if (expand) {
                const vec3d a = light_acceleration(c.position);
                const vec3d p = c.position + c.velocity * dt + a * (dt * dt / 2);
                const vec3d v = c.velocity + a * dt;
                close = near(c, p, v, expanded_, rising_expanded) || close;
                for (std::size_t k = 0; k < na; ++k)
                    rising[k] = rising[k] || rising_expanded[k];
            }
            // The plain step keeps a few steps' start states of a body that
            // may come near, so that its finer path begins before the long
            // steps' error near the heavy body grows: a sungrazer's orbit
            // can change by more than the Sun's radius in the last few long
            // steps before its perihelion.
            if (!close && !expand)
                continue;
            Track& track = tracks_[c.index];
            // A finer path no longer near ends; a later approach waits anew.
            if (track.begun && !close)
                continue;
            track.seen = true;
            if (!track.begun) {
                if (expand) {
                    if (track.waiting.size() == HEAD_START)
                        track.waiting.erase(track.waiting.begin());
                    track.waiting.push_back({steps_, c.position, c.velocity});
                }
                if (!close)
                    continue;
                begin_track(track, c);
            }
            const double until =
                std::abs(time + dt / SECONDS_PER_DAY - track.origin) * SECONDS_PER_DAY;
            cross(c.index, track, order, until, rising, scheme);
        }
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (it->second.seen) {
            it->second.seen = false;
            ++it;
        } else {
            it = tracks_.erase(it);
        }
    }
    candidates_[0].clear();
    candidates_[1].clear();
}

void nbApproachWatch::begin_track(Track& track, const Candidate& now) {
    // From the earliest start kept whose heavy bodies' states are kept too.
    for (const Waiting& w : track.waiting) {
        const Snapshot& at = starts_[w.step % HEAD_START];
        if (at.step != w.step || at.position.size() != n_heavy_)
            continue;
        track.origin = at.time;
        track.position = at.position;
        track.velocity = at.velocity;
        track.position.push_back(w.position);
        track.velocity.push_back(w.velocity);
        track.begun = true;
        break;
    }
    if (!track.begun) {
        track.origin = time_;
        track.position.clear();
        track.velocity.clear();
        for (std::size_t k = 0; k < n_heavy_; ++k) {
            track.position.emplace_back(heavy_.x[k], heavy_.y[k], heavy_.z[k]);
            track.velocity.emplace_back(heavy_.vx[k], heavy_.vy[k], heavy_.vz[k]);
        }
        track.position.push_back(now.position);
        track.velocity.push_back(now.velocity);
        track.begun = true;
    }
    track.elapsed = 0;
    track.waiting.clear();
}

void nbApproachWatch::cross(std::uint32_t index, Track& track, const std::vector<nbBody*>& order,
                            double until, const std::vector<char>& rising, Scheme scheme) {
    const std::size_t na = n_heavy_;
    const double dir = direction_;
    Bodies b;
    b.p = std::move(track.position);
    b.v = std::move(track.velocity);
    b.mass.assign(heavy_.mass.begin(), heavy_.mass.begin() + na);
    b.mass.push_back(0);
    const std::size_t j = b.light();
    std::vector<vec3d> a, work[8];
    std::vector<vec3d> p0, v0;
    // Past the step's end only while a pair whose distance the long steps
    // have seen turn still falls on the finer path towards its radius (the
    // finer path turning a little later), and for one step at the most.
    auto falling_inside = [&]() {
        for (std::size_t k = 0; k < na; ++k) {
            if (!rising[k] || !(heavy_.radius[k] > 0))
                continue;
            const vec3d r = b.p[j] - b.p[k], u = (b.v[j] - b.v[k]) * dir;
            if (r.dot(u) < 0 &&
                Conic(r, u, GRAVITATIONAL_CONSTANT * heavy_.mass[k]).q < heavy_.radius[k])
                return true;
        }
        return false;
    };
    while (track.elapsed < until || (track.elapsed < until + span_ && falling_inside())) {
        // A minute within a million km, longer sub-steps farther out where
        // the pull is weak (up to an hour, at 0.4 AU).
        double nearest = INFINITY;
        for (std::size_t k = 0; k < na; ++k)
            if (heavy_.radius[k] > 0)
                nearest = std::min(nearest, b.p[j].distance(b.p[k]));
        const double h = std::clamp(SUBSTEP * nearest / 1e9, SUBSTEP, 60 * SUBSTEP);
        p0 = b.p;
        v0 = b.v;
        if (scheme == Scheme::SemiImplicitEuler)
            euler_substep(b, h * dir, a);
        else
            rk4_substep(b, h * dir, work);
        for (std::size_t k = 0; k < na; ++k) {
            if (!(heavy_.radius[k] > 0))
                continue;
            const vec3d r0 = p0[j] - p0[k], u0 = (v0[j] - v0[k]) * dir;
            const vec3d r1 = b.p[j] - b.p[k], u1 = (b.v[j] - b.v[k]) * dir;
            if (!(r0.dot(u0) < 0 && r1.dot(u1) >= 0))
                continue;
            double s = 0, distance = 0, speed = 0;
            least_on_cubic(r0, u0, r1, u1, h, s, distance, speed);
            if (!(distance < heavy_.radius[k]))
                continue;
            nbApproach event;
            event.object = order[index]->name();
            event.with = order[k]->name();
            event.jd = track.origin + dir * (track.elapsed + s * h) / SECONDS_PER_DAY;
            event.distance = distance;
            event.speed = speed;
            event.with_radius = order[k]->display_radius();
            record(std::move(event));
        }
        track.elapsed += h;
    }
    track.position = std::move(b.p);
    track.velocity = std::move(b.v);
}

void nbApproachWatch::record(nbApproach event) {
    // A pass found again (time turned back and forth over it, or a finer
    // path begun anew) keeps the first finding: the list only grows, and
    // what a reader has shown stays as it was.
    const double window = same_pass_window(event);
    const double reach = std::max(window, widest_);
    auto earlier = [](const nbApproach& a, double jd) { return a.jd < jd; };
    for (auto it = std::lower_bound(events_.begin(), events_.end(), event.jd - reach, earlier);
         it != events_.end() && it->jd <= event.jd + reach; ++it)
        if (it->object == event.object && it->with == event.with &&
            std::abs(it->jd - event.jd) <= std::max(window, same_pass_window(*it)))
            return;
    widest_ = std::max(widest_, window);
    // Mostly at the end; a step's events come in index order.
    auto later = [](const nbApproach& a, const nbApproach& b) { return a.jd < b.jd; };
    events_.insert(std::upper_bound(events_.begin(), events_.end(), event, later),
                   std::move(event));
}
