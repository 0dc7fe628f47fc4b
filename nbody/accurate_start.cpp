/*
 * Builds the high-accuracy starting state: heliocentric J2000 positions rescaled to the IAU unit,
 * eighth-order difference velocities, masses derived from DE430 parameters, and a least-squares
 * fit that adjusts the starting velocities. fit_velocities builds a Fit. Its constructor samples
 * the followed positions once a day for FIT_DAYS. Its run integrates trial copies of the system,
 * estimates one 3 x 3 Jacobian per fitted block from three pushed integrations, and applies
 * FIT_ITERATIONS Gauss-Newton corrections before writing the velocities back into the caller's
 * bodies.
 */
#include "nbody/accurate_start.h"

#include <algorithm>
#include <memory>

#include "nbody/body.h"
#include "nbody/ecliptic_precession.h"
#include "nbody/invert_matrix.h"
#include "nbody/moon.h"
#include "nbody/planets.h"
#include "nbody/pluto.h"
#include "nbody/system.h"
#include "nbody/units.h"

namespace {

// Multiplying by this turns a position computed with the program's astronomical unit into one in
// the IAU's. The Moon's offset is produced in metres directly, so it is not scaled.
constexpr double AU_SCALE = IAU_ASTRONOMICAL_UNIT / ASTRONOMICAL_UNIT;

// Gravitational parameters of DE430 (Folkner et al. 2014), km^3/s^2; the
// Earth and the Moon from the Earth-Moon barycentre's and the mass ratio.
constexpr double EARTH_MOON_GM = 403503.235502;
// The Earth's and the Moon's parameters below split EARTH_MOON_GM in this ratio, so they sum to
// EARTH_MOON_GM and their quotient is the ratio.
constexpr double EARTH_MOON_RATIO = 81.30056907419062;

double gm_km3_s2(SolarBody body) {
    switch (body) {
    case SolarBody::Sun:
        return 132712440041.9394;
    case SolarBody::Mercury:
        return 22031.78;
    case SolarBody::Venus:
        return 324858.592;
    case SolarBody::Earth:
        return EARTH_MOON_GM * EARTH_MOON_RATIO / (1 + EARTH_MOON_RATIO);
    case SolarBody::Moon:
        return EARTH_MOON_GM / (1 + EARTH_MOON_RATIO);
    case SolarBody::Mars:
        return 42828.375214;
    case SolarBody::Jupiter:
        return 126712764.8;
    case SolarBody::Saturn:
        return 37940585.2;
    case SolarBody::Uranus:
        return 5794548.6;
    case SolarBody::Neptune:
        return 6836527.10058;
    case SolarBody::Pluto:
        return 977.0;
    }
    // Reached only for a value outside the listed bodies, which then gets zero mass.
    return 0;
}

// The Moon's offset from the Earth in the mean ecliptic and equinox of the
// date: its longitude without the nutation.
vec3d moon_offset_of_date(double jd) {
    return spherical_position(moon_longitude(jd) - nutation_longitude(jd) / 3600, moon_latitude(jd),
                              moon_distance(jd) * 1000);
}

} // namespace

vec3d j2000_position(SolarBody body, double jd) {
    switch (body) {
    case SolarBody::Sun:
        return vec3d();
    case SolarBody::Pluto:
        return pluto_position(jd) * AU_SCALE;
    case SolarBody::Moon: {
        const EclipticRotation to_j2000 = EclipticRotation::to_j2000(jd);
        // The Earth's position and the Moon's offset are rotated separately by the same
        // precession; the rotation is linear, so this equals rotating their sum.
        return to_j2000.apply(planet_position(Planet::Earth, jd) * AU_SCALE) +
               to_j2000.apply(moon_offset_of_date(jd));
    }
    default:
        return EclipticRotation::to_j2000(jd).apply(theory_position(body, jd) * AU_SCALE);
    }
}

vec3d difference_velocity(const std::function<vec3d(double)>& position_at, double jd) {
    // A power of two: jd +- k h are exact for any date the program takes.
    const double h = 0.125;
    // The coefficients 4/5, -1/5, 4/105 and -1/280 of the eighth-order central difference, each
    // applied to a pair of positions k steps of h days either side: eight position calls in all.
    const double weights[] = {672.0 / 840, -168.0 / 840, 32.0 / 840, -3.0 / 840};
    vec3d sum;
    for (int k = 1; k <= 4; ++k)
        sum += (position_at(jd + k * h) - position_at(jd - k * h)) * weights[k - 1];
    // The sum is a change per h days; dividing by h in seconds (0.125 x 86400 = 10800 s) gives
    // m/s.
    return sum * (1 / (h * SECONDS_PER_DAY));
}

double accurate_mass(SolarBody body) {
    // km^3/s^2 times 1e9 is m^3/s^2; dividing by G gives kg, so G times this mass reproduces the
    // listed parameter up to rounding.
    return gm_km3_s2(body) * 1e9 / GRAVITATIONAL_CONSTANT;
}

double ephemeris_mass(EphemerisBody body) {
    const EphemerisAsteroid* asteroids = ephemeris_asteroids();
    for (int k = 0; k < EPHEMERIS_ASTEROID_COUNT; ++k)
        if (asteroids[k].id == body)
            return asteroids[k].gm * 1e9 / GRAVITATIONAL_CONSTANT;
    // A body that is not one of the asteroids is taken to share its enumerator value with
    // SolarBody.
    return accurate_mass(static_cast<SolarBody>(static_cast<int>(body)));
}

BodyState accurate_body_state(SolarBody body, double jd) {
    // The Sun stays at the default state, the origin of the heliocentric frame.
    if (body == SolarBody::Sun)
        return BodyState{};
    BodyState state;
    state.position = j2000_position(body, jd);
    state.velocity = difference_velocity([body](double t) { return j2000_position(body, t); }, jd);
    return state;
}

namespace {

// One Jacobian and two corrections: five trial integrations per fit (the base, three pushed, and
// one after the first correction).
constexpr int FIT_ITERATIONS = 2;

// The three numbers fitted for a body, and what they are judged by: a
// body's heliocentric velocity and position; for the Earth those of the
// Earth-Moon barycentre, for the Moon those of its offset from the Earth.
struct Block {
    // The body this block stands for; the Earth's block holds the barycentre, the Moon's the
    // offset.
    SolarBody id;
    // Heliocentric, barycentric or relative velocity, depending on the id.
    vec3d velocity;
};

using Track = std::vector<std::vector<vec3d>>; // by sample, then by block

// Fits the starting velocities of every body but the Sun. run must follow construction, which
// fixes the blocks, mu_ and the daily theory samples.
class Fit {
public:
    Fit(const std::vector<StartingBody>& bodies, double jd, const PositionSource& position_at,
        const std::vector<const nbBody*>& others)
        : bodies_(bodies), others_(others), jd_(jd) {
        const nbBody& earth = body(SolarBody::Earth);
        const nbBody& moon = body(SolarBody::Moon);
        // The Moon's share of the Earth-Moon mass: the barycentre lies mu_ of the way from the
        // Earth to the Moon.
        mu_ = moon.mass() / (moon.mass() + earth.mass());
        for (const StartingBody& b : bodies) {
            vec3d v = b.body->velocity();
            if (b.id == SolarBody::Sun)
                continue;
            if (b.id == SolarBody::Earth)
                v = earth.velocity() * (1 - mu_) + moon.velocity() * mu_;
            if (b.id == SolarBody::Moon)
                v = moon.velocity() - earth.velocity();
            blocks_.push_back({b.id, v});
        }
        // Sample k is at jd + k days, with k from 1 to FIT_DAYS; residuals compares each one after
        // k one-day steps.
        for (int k = 1; k <= static_cast<int>(FIT_DAYS); ++k) {
            const double t = jd + k;
            const vec3d e = position_at(SolarBody::Earth, t);
            const vec3d m = position_at(SolarBody::Moon, t);
            std::vector<vec3d> row;
            for (const Block& block : blocks_)
                row.push_back(judged(block.id, position_at(block.id, t), e, m));
            theory_.push_back(row);
        }
    }

    void run() {
        // The blocks hardly pull on each other's fit over the window: one
        // 3 x 3 Jacobian per block, every block pushed along the same axis
        // in one trial, kept for all iterations.
        const Track base = residuals(blocks_);
        std::vector<double> push;
        for (const Block& block : blocks_)
            push.push_back(std::max(1e-6 * block.velocity.length(), 1e-4));
        Track pushed[3];
        for (int c = 0; c < 3; ++c) {
            std::vector<Block> trial = blocks_;
            for (std::size_t b = 0; b < trial.size(); ++b)
                component(trial[b].velocity, c) += push[b];
            pushed[c] = residuals(trial);
        }
        Track r = base;
        for (int iteration = 0; iteration < FIT_ITERATIONS; ++iteration) {
            for (std::size_t b = 0; b < blocks_.size(); ++b)
                blocks_[b].velocity += correction(b, push[b], base, pushed, r);
            // The last iteration's residuals would go unused, so they are not computed.
            if (iteration + 1 < FIT_ITERATIONS)
                r = residuals(blocks_);
        }
        for (const StartingBody& b : bodies_)
            if (b.id != SolarBody::Sun)
                b.body->velocity() = velocity(blocks_, b.id);
    }

private:
    static double& component(vec3d& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }

    const nbBody& body(SolarBody id) const {
        for (const StartingBody& b : bodies_)
            if (b.id == id)
                return *b.body;
        // An id missing from the bodies falls back to the first body.
        return *bodies_.front().body;
    }

    vec3d judged(SolarBody id, const vec3d& heliocentric, const vec3d& earth,
                 const vec3d& moon) const {
        if (id == SolarBody::Earth)
            return earth * (1 - mu_) + moon * mu_;
        if (id == SolarBody::Moon)
            return moon - earth;
        return heliocentric;
    }

    // A body's heliocentric velocity from the blocks.
    vec3d velocity(const std::vector<Block>& blocks, SolarBody id) const {
        vec3d barycentre, offset;
        for (const Block& block : blocks) {
            if (block.id == id && id != SolarBody::Earth && id != SolarBody::Moon)
                return block.velocity;
            if (block.id == SolarBody::Earth)
                barycentre = block.velocity;
            if (block.id == SolarBody::Moon)
                offset = block.velocity;
        }
        if (id == SolarBody::Earth)
            return barycentre - offset * mu_;
        if (id == SolarBody::Moon)
            return barycentre + offset * (1 - mu_);
        // An id that has no block gives a zero velocity.
        return vec3d();
    }

    // The least-squares change of block b from the residuals r, with the
    // Jacobian of the pushed trials against the base one.
    vec3d correction(std::size_t b, double push, const Track& base, const Track (&pushed)[3],
                     const Track& r) const {
        double normal[9] = {}, g[3] = {};
        for (std::size_t k = 0; k < r.size(); ++k) {
            vec3d j[3];
            for (int c = 0; c < 3; ++c)
                j[c] = (pushed[c][k][b] - base[k][b]) * (1 / push);
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q)
                    normal[3 * p + q] += j[p].dot(j[q]);
                g[p] += j[p].dot(r[k][b]);
            }
        }
        // On success, normal holds (J^T J)^-1 in place; if the matrix cannot be inverted, the
        // block keeps its velocity.
        if (!invert_matrix(normal, 3))
            return vec3d();
        vec3d d;
        for (int p = 0; p < 3; ++p)
            component(d, p) =
                -(normal[3 * p] * g[0] + normal[3 * p + 1] * g[1] + normal[3 * p + 2] * g[2]);
        return d;
    }

    // Simulated less theory, by sample and block, from trial velocities.
    Track residuals(const std::vector<Block>& blocks) const {
        nbSystem trial(jd_);
        trial.set_integrator(nbSystem::Integrator::HighAccuracy);
        std::vector<const nbBody*> copy_of(bodies_.size());
        for (std::size_t k = 0; k < bodies_.size(); ++k) {
            const nbBody& b = *bodies_[k].body;
            const vec3d v =
                bodies_[k].id == SolarBody::Sun ? b.velocity() : velocity(blocks, bodies_[k].id);
            // The Sun keeps its own velocity; every other body takes the velocity derived from the
            // trial blocks.
            auto copy = std::make_unique<nbBody>(b.name(), b.mass(), 1, b.position(), v);
            copy_of[k] = copy.get();
            trial.add(b.name(), std::move(copy));
        }
        // Bodies that pull but are not fitted (the ephemeris' asteroids).
        for (const nbBody* b : others_) {
            auto copy =
                std::make_unique<nbBody>(b->name(), b->mass(), 1, b->position(), b->velocity());
            // Carries over whether the unfitted body pulls.
            copy->set_perturber(b->pulls());
            trial.add(b->name(), std::move(copy));
        }
        auto at = [&](SolarBody id) {
            for (std::size_t k = 0; k < bodies_.size(); ++k)
                if (bodies_[k].id == id)
                    return copy_of[k]->position();
            return vec3d();
        };
        // Once the momentum is zeroed the Sun copy itself drifts, so each comparison below
        // subtracts the Sun copy's position.
        trial.zero_momentum();
        Track out;
        for (std::size_t k = 0; k < theory_.size(); ++k) {
            // One day per sample, so row k is taken at jd_ + k + 1 days, which matches theory_[k].
            trial.step(SECONDS_PER_DAY);
            const vec3d sun = at(SolarBody::Sun);
            const vec3d e = at(SolarBody::Earth) - sun, m = at(SolarBody::Moon) - sun;
            std::vector<vec3d> row;
            for (std::size_t b = 0; b < blocks_.size(); ++b)
                row.push_back(judged(blocks_[b].id, at(blocks_[b].id) - sun, e, m) - theory_[k][b]);
            out.push_back(row);
        }
        return out;
    }

    std::vector<StartingBody> bodies_;
    std::vector<const nbBody*> others_;
    double jd_;
    double mu_ = 0;
    std::vector<Block> blocks_;
    Track theory_;
};

} // namespace

void fit_velocities(const std::vector<StartingBody>& bodies, double jd,
                    const PositionSource& position_at, const std::vector<const nbBody*>& others) {
    // An empty source means the theories' positions, through j2000_position.
    Fit(bodies, jd, position_at ? position_at : PositionSource(j2000_position), others).run();
}
