/*
 * Owns the one simulated gravitational system and the catalogue of orbital element sets, and
 * places element-set bodies into that system. create_solar_system builds the Sun, planets, Moon
 * and Pluto either from the JPL ephemeris (high-accuracy mode, on TDB, with the four largest
 * asteroids and fitted velocities) or from the analytic theories, and set_start_date rebuilds it
 * while re-creating the catalogue bodies that were present. create_bodies places element-set
 * bodies, either directly on their Kepler orbit or by carrying them as test particles through an
 * ephemeris field from their epoch. prepare_join and finish_join are the two-step path every added
 * body takes, the first at the system's date and the second against the system's current contents.
 * Factories chain through the_factory and previous_, each new one taking over and handing back on
 * destruction.
 */
#include "nbody/factory.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "nbody/accurate_integrator.h"
#include "nbody/accurate_start.h"
#include "nbody/jpl_ephemeris.h"
#include "nbody/near_index.h"
#include "nbody/time_scale.h"

nbFactory* the_factory = nullptr;

// A factory made after another takes over the_factory; its destructor restores the displaced one,
// but only if nothing has replaced it meanwhile.
nbFactory::nbFactory() : previous_(the_factory) {
    the_factory = this;
}

nbFactory::~nbFactory() {
    delete_system();
    clear_catalogue();
    // A short-lived factory (in a test, say) hands the process's one back.
    if (the_factory == this)
        the_factory = previous_;
}

void nbFactory::delete_system() {
    system_.reset();
}

namespace {

// Every body the ephemeris carries at jd (TDB), by EphemerisBody; false with
// the reason where one is missing.
// The Sun is placed where the others' masses put the barycentre at rest at
// the origin, as the files' own Sun is too coarse for an integration.
bool ephemeris_states(double jd, std::vector<BodyState>& states, std::string& why) {
    // Slot k holds EphemerisBody k, and slot 0 is used as the Sun's: the first loop fills from 1,
    // and the Sun's slot is derived from the others afterwards.
    states.assign(static_cast<int>(EphemerisBody::Vesta) + 1, BodyState{});
    vec3d moment, momentum;
    for (std::size_t k = 1; k < states.size(); ++k) {
        const auto id = static_cast<EphemerisBody>(k);
        // A single missing body fails the whole set, with why holding the library's reason.
        if (!ephemeris_state(id, jd, states[k], &why))
            return false;
        const double m = ephemeris_mass(id);
        moment += states[k].position * m;
        momentum += states[k].velocity * m;
    }
    const double sun = ephemeris_mass(EphemerisBody::Sun);
    // The Sun gets minus the others' mass-weighted sum over its own mass, so the total moment and
    // momentum vanish: one body of a thousandth of the Sun's mass at 5 AU alone would put the Sun
    // 0.005 AU the opposite way.
    states[0].position = moment * (-1 / sun);
    states[0].velocity = momentum * (-1 / sun);
    // The second pass keeps the Sun from the first, and re-places each body the files keep about
    // the Sun at that Sun plus its heliocentric state.
    for (std::size_t k = 1; k < states.size(); ++k) {
        const auto id = static_cast<EphemerisBody>(k);
        BodyState about_sun;
        if (!kept_about_sun(id))
            continue;
        if (!ephemeris_state(id, jd, about_sun, &why, true))
            return false;
        states[k].position = states[0].position + about_sun.position;
        states[k].velocity = states[0].velocity + about_sun.velocity;
    }
    return true;
}

} // namespace

namespace {

// Satellite rows become nbBodySatellite and the rest plain nbBody, with the same name, mass,
// radius and state.
std::unique_ptr<nbBody> built_in_body(const BuiltInBody& row, double mass, const BodyState& state) {
    if (row.satellite)
        return std::make_unique<nbBodySatellite>(row.name, mass, row.radius, state.position,
                                                 state.velocity);
    return std::make_unique<nbBody>(row.name, mass, row.radius, state.position, state.velocity);
}

// The bodies of the ephemeris at jd (TDB) with their masses, stepping with
// the high-accuracy integrator; the Earth and the Moon as their barycentre
// unless `moon` (a field for bodies joining: the Moon sets the sub-steps of
// everything, and only a body that passes the Earth tells the two apart).
std::unique_ptr<nbSystem> ephemeris_system(const std::vector<BodyState>& ephemeris, double jd,
                                           bool moon) {
    auto system = std::make_unique<nbSystem>(jd);
    system->set_time_scale(nbSystem::TimeScale::TDB);
    const BodyState& moon_state = ephemeris[static_cast<int>(EphemerisBody::Moon)];
    const double moon_mass = accurate_mass(SolarBody::Moon);
    const BuiltInBody* rows = built_in_bodies();
    for (int k = 0; k < BUILT_IN_COUNT; ++k) {
        const BuiltInBody& row = rows[k];
        // Indexing by ephemeris_body relies on SolarBody and EphemerisBody sharing their leading
        // numbers.
        BodyState state = ephemeris[static_cast<int>(ephemeris_body(row.id))];
        double mass = accurate_mass(row.id);
        if (!moon && row.id == SolarBody::Moon)
            continue;
        // Without the Moon, the Earth becomes the Earth–Moon barycentre: mass-weighted means of
        // position and velocity, and the summed mass. With the Moon at an eighty-first of the
        // Earth's mass, the point lies 1/82 of the way to the Moon. moon_state is read before the
        // loop, so the rows' order does not matter.
        if (!moon && row.id == SolarBody::Earth) {
            state.position = (state.position * mass + moon_state.position * moon_mass) *
                             (1 / (mass + moon_mass));
            state.velocity = (state.velocity * mass + moon_state.velocity * moon_mass) *
                             (1 / (mass + moon_mass));
            mass += moon_mass;
        }
        system->add(row.name, built_in_body(row, mass, state));
    }
    // The largest asteroids pull in the ephemeris' model, so they do here;
    // Juno is lighter than the test particles' limit.
    const EphemerisAsteroid* asteroids = ephemeris_asteroids();
    for (int k = 0; k < EPHEMERIS_ASTEROID_COUNT; ++k) {
        const EphemerisAsteroid& a = asteroids[k];
        const BodyState& state = ephemeris[static_cast<int>(a.id)];
        // Asteroids take ephemeris_mass, not accurate_mass, and their names are the keys
        // fit_to_ephemeris later finds them by.
        auto body = std::make_unique<nbBody>(a.name, ephemeris_mass(a.id), a.radius, state.position,
                                             state.velocity);
        body->set_perturber(true);
        system->add(a.name, std::move(body));
    }
    system->set_integrator(nbSystem::Integrator::HighAccuracy);
    return system;
}

// The built-in bodies' velocities fitted so that their integrated motion
// follows the ephemeris' positions over FIT_DAYS, the asteroids pulling.
void fit_to_ephemeris(nbSystem& system, double jd) {
    // Each built-in id is paired with its body, found by name; create_solar_system calls this on a
    // system built with the Moon, so every built-in body is there.
    std::vector<StartingBody> starting;
    const BuiltInBody* rows = built_in_bodies();
    for (int k = 0; k < BUILT_IN_COUNT; ++k)
        starting.push_back({rows[k].id, system.find(rows[k].name)});
    std::vector<const nbBody*> others;
    const EphemerisAsteroid* asteroids = ephemeris_asteroids();
    for (int k = 0; k < EPHEMERIS_ASTEROID_COUNT; ++k)
        others.push_back(system.find(asteroids[k].name));
    // Positions are heliocentric at time t. The Sun's own is vec3d(), and a date the ephemeris
    // cannot serve also yields vec3d().
    const PositionSource about_sun = [](SolarBody id, double t) {
        BodyState state;
        if (id == SolarBody::Sun || !ephemeris_state(ephemeris_body(id), t, state, nullptr, true))
            return vec3d();
        return state.position;
    };
    fit_velocities(starting, jd, about_sun, others);
}

} // namespace

nbSystem* nbFactory::create_solar_system(double jd) {
    delete_system();
    start_note_.clear();
    // The high-accuracy system runs on TDB, so the clock's UTC date is converted; the plain mode
    // uses jd as it is.
    const double start = high_accuracy_ ? utc_to_tdb(jd) : jd;
    if (high_accuracy_) {
        std::vector<BodyState> ephemeris;
        std::string why;
        // On failure system_ stays null (delete_system reset it), so the analytic path below
        // builds instead, and start_note_ says why.
        if (ephemeris_states(start, ephemeris, why)) {
            system_ = ephemeris_system(ephemeris, start, true);
            fit_to_ephemeris(*system_, start);
        } else
            start_note_ = "High accuracy: the JPL ephemeris serves 1800 to 2399 (" + why +
                          "); the bodies start from the analytic theories.";
    }
    // This path serves both the plain mode and the high-accuracy mode when the ephemeris does not
    // serve the date.
    if (!system_) {
        system_ = std::make_unique<nbSystem>(start);
        const BuiltInBody* rows = built_in_bodies();
        for (int k = 0; k < BUILT_IN_COUNT; ++k) {
            const BuiltInBody& row = rows[k];
            // High accuracy takes the accurate theory at TDB with accurate masses; otherwise
            // body_state at jd with the row's own mass.
            const BodyState state =
                high_accuracy_ ? accurate_body_state(row.id, start) : body_state(row.id, jd);
            system_->add(
                row.name,
                built_in_body(row, high_accuracy_ ? accurate_mass(row.id) : row.mass, state));
        }
        if (high_accuracy_) {
            std::vector<StartingBody> starting;
            for (int k = 0; k < BUILT_IN_COUNT; ++k)
                starting.push_back({rows[k].id, system_->find(rows[k].name)});
            // Here the fit has no asteroids pulling and uses the default position source.
            fit_velocities(starting, start);
            system_->set_time_scale(nbSystem::TimeScale::TDB);
            system_->set_integrator(nbSystem::Integrator::HighAccuracy);
        }
    }
    // Every body, of either path, gets its default colour by name.
    for (const auto& entry : *system_)
        entry.second->graphics()->set_colour(default_graphics(entry.first).colour());
    return system_.get();
}

void nbFactory::set_start_date(double jd) {
    // The sets to keep are gathered before the rebuild discards the old system; their pointers
    // stay valid because the catalogue is untouched.
    std::vector<const nbOrbitalElements*> kept;
    if (system_)
        for (const auto& set : catalogue_)
            if (system_->find(set->name()))
                kept.push_back(set.get());
    create_solar_system(jd);
    // Where the catalogue holds two sets of one name, the first body stays.
    std::vector<std::unique_ptr<nbBody>> bodies = create_bodies(kept, system_->time());
    for (std::size_t k = 0; k < kept.size(); ++k)
        system_->add(kept[k]->name(), std::move(bodies[k]));
    // Momentum is zeroed only after the catalogue bodies are in, so they count too.
    system_->zero_momentum();
}

namespace {

// A set's body at jd on its Kepler orbit about the Sun, in the high-accuracy
// mode's terms: metres of the IAU's unit, the orbit's exact velocity.
std::unique_ptr<nbBody> kepler_body(const nbOrbitalElements& set, double jd) {
    // create_body works in the program's units; position is rescaled to the IAU unit and velocity
    // replaced by the orbit's exact one, scaled alike. A null body passes through.
    std::unique_ptr<nbBody> body = set.create_body(jd);
    if (!body)
        return body;
    const double scale = IAU_ASTRONOMICAL_UNIT / ASTRONOMICAL_UNIT;
    body->position() = body->position() * scale;
    body->velocity() =
        elements_velocity_exact(set.a(), set.e(), set.i(), set.w(), set.omega(), set.Tp(), jd) *
        scale;
    return body;
}

bool finite_state(const nbBody& body) {
    const vec3d &p = body.position(), &v = body.velocity();
    // One sum is non-finite if any part is NaN or infinite; finite parts near the double limit can
    // also overflow it and count as non-finite.
    return std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z);
}

} // namespace

std::unique_ptr<nbBody> nbFactory::create_body(const nbOrbitalElements& set, double jd) const {
    // Without a progress callback nothing cancels, so made always holds exactly one slot.
    std::vector<std::unique_ptr<nbBody>> made = create_bodies({&set}, jd);
    return std::move(made.front());
}

std::vector<std::unique_ptr<nbBody>>
nbFactory::create_bodies(const std::vector<const nbOrbitalElements*>& sets, double jd,
                         const JoinProgress& progress) const {
    // One slot per set, in the sets' order, left null where a set gives no body.
    std::vector<std::unique_ptr<nbBody>> bodies(sets.size());
    if (!high_accuracy_) {
        for (std::size_t k = 0; k < sets.size(); ++k)
            bodies[k] = sets[k]->create_body(jd);
        return bodies;
    }
    // The elements are heliocentric, and the Sun leaves the origin as the
    // system runs (some 0.03 AU in ten years).
    const nbBody* sun = system_ ? system_->find("Sun") : nullptr;
    const vec3d sun_position = sun ? sun->position() : vec3d();
    const vec3d sun_velocity = sun ? sun->velocity() : vec3d();
    auto on_its_orbit = [&](std::size_t k) {
        bodies[k] = kepler_body(*sets[k], jd);
        if (bodies[k]) {
            bodies[k]->position() += sun_position;
            bodies[k]->velocity() += sun_velocity;
        }
    };
    // Sets of one epoch are carried together: a catalogue has a few epochs.
    std::map<double, std::vector<std::size_t>> by_epoch;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const double epoch = sets[k]->osculation_jd();
        // An epoch of 0 is taken as none. Within KEPLER_JOIN_DAYS (an hour) the orbit places the
        // body: epoch 2460000.5 and jd 2460000.52 differ by 0.02 days, under 0.0417.
        if (epoch != 0 && std::fabs(epoch - jd) > KEPLER_JOIN_DAYS)
            by_epoch[epoch].push_back(k);
        else
            on_its_orbit(k);
    }
    std::size_t carried = 0;
    // The map visits epochs in ascending order; carried counts the sets already finished, for
    // progress.
    for (const auto& [epoch, members] : by_epoch) {
        std::vector<BodyState> ephemeris;
        std::string why;
        // Carrying needs the ephemeris at both the epoch and jd.
        const bool covered = ephemeris_states(epoch, ephemeris, why) && ephemeris_covers(jd);
        if (!covered) {
            // Beyond the ephemeris' years the orbit is all there is.
            for (std::size_t k : members)
                on_its_orbit(k);
            carried += members.size();
            continue;
        }
        // The field leaves the Moon out, turns approaches off and uses the looser JOIN_TOLERANCE.
        std::unique_ptr<nbSystem> field = ephemeris_system(ephemeris, epoch, false);
        field->approaches().set_on(false);
        field->accurate_integrator()->set_relative_tolerance(JOIN_TOLERANCE);
        const nbBody* field_sun = field->find("Sun");
        std::vector<std::pair<std::size_t, const nbBody*>> particles;
        for (std::size_t k : members) {
            bodies[k] = kepler_body(*sets[k], epoch);
            if (!bodies[k])
                continue;
            // "#k" names, built from the set's index, are unique within the field; each particle
            // starts at the field's Sun plus its heliocentric Kepler state at the epoch.
            const std::string name = "#" + std::to_string(k);
            auto particle = std::make_unique<nbBody>(name, 1.0, 1.0,
                                                     field_sun->position() + bodies[k]->position(),
                                                     field_sun->velocity() + bodies[k]->velocity());
            particles.emplace_back(k, particle.get());
            field->add(name, std::move(particle));
        }
        const double span = jd - epoch;
        // There are ceil(|span| / 16) ticks, at least one. A span of -100 days gives 7 ticks of
        // about -14.29 days each, stepping backward.
        const long ticks =
            std::max(1L, static_cast<long>(std::ceil(std::fabs(span) / JOIN_TICK_DAYS)));
        for (long t = 0; t < ticks; ++t) {
            field->step(span / ticks * SECONDS_PER_DAY);
            // Progress adds this epoch's share in integer steps: 10 members over 7 ticks report 4
            // after the third tick. A false answer discards every body made so far.
            if (progress && !progress(carried + members.size() * (t + 1) / ticks, sets.size()))
                return {};
        }
        for (const auto& [k, particle] : particles) {
            // The carried state is taken about the field's Sun, then set about the system's Sun as
            // it is now. A non-finite result leaves the slot null.
            bodies[k]->position() = sun_position + (particle->position() - field_sun->position());
            bodies[k]->velocity() = sun_velocity + (particle->velocity() - field_sun->velocity());
            if (!finite_state(*bodies[k]))
                bodies[k].reset();
        }
        carried += members.size();
    }
    return bodies;
}

BodyJoin nbFactory::prepare_join(const nbOrbitalElements& set) const {
    std::vector<BodyJoin> joins = prepare_joins({&set});
    return std::move(joins.front());
}

std::vector<BodyJoin> nbFactory::prepare_joins(const std::vector<const nbOrbitalElements*>& sets,
                                               const JoinProgress& progress) const {
    std::vector<BodyJoin> joins(sets.size());
    std::vector<const nbOrbitalElements*> to_make;
    std::vector<std::size_t> made_for;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        BodyJoin& join = joins[k];
        join.name = sets[k]->name();
        // With no system, every join keeps its default NoSystem status, with only the name filled
        // in.
        if (!system_)
            continue;
        // Two sets of one new name both pass here; finish_join refuses the second.
        if (join.name.empty()) {
            join.status = BodyJoin::Status::Nameless;
        } else if (system_->find(join.name)) {
            join.status = BodyJoin::Status::NameTaken;
        } else {
            to_make.push_back(sets[k]);
            made_for.push_back(k);
        }
    }
    if (to_make.empty())
        return joins;
    std::vector<std::unique_ptr<nbBody>> bodies = create_bodies(to_make, system_->time(), progress);
    // create_bodies returns a filled vector for a non-empty list, so empty can only mean
    // cancellation.
    if (bodies.empty()) // cancelled
        return {};
    for (std::size_t m = 0; m < to_make.size(); ++m) {
        BodyJoin& join = joins[made_for[m]];
        join.body = std::move(bodies[m]);
        // A null body means the elements gave no finite state.
        join.status = join.body ? BodyJoin::Status::Made : BodyJoin::Status::Unplaceable;
    }
    return joins;
}

void nbFactory::finish_join(BodyJoin& join, nbNearIndex* placed) {
    if (join.status != BodyJoin::Status::Made)
        return;
    // The system may have been deleted between prepare and finish.
    if (!system_) {
        join.status = BodyJoin::Status::NoSystem;
        join.body.reset();
        return;
    }
    const vec3d p = join.body->position();
    // The position is copied before the body moves into the system, so the index can learn it
    // afterwards. Without an index, body_within searches the system itself.
    join.near = placed ? placed->find(p) : body_within(*system_, p);
    if (!join.near.empty()) {
        join.status = BodyJoin::Status::TooClose;
        join.body.reset();
        return;
    }
    // A name taken since prepare_join (two sets of one name in one batch).
    if (!system_->add(join.name, std::move(join.body))) {
        join.status = BodyJoin::Status::NameTaken;
        join.body.reset();
        return;
    }
    join.status = BodyJoin::Status::Joined;
    if (placed)
        placed->insert(join.name, p);
}

BodyJoin nbFactory::join(const nbOrbitalElements& set, nbNearIndex* placed) {
    BodyJoin join = prepare_join(set);
    finish_join(join, placed);
    return join;
}

BodyJoin nbFactory::join_and_keep(std::unique_ptr<nbOrbitalElements> set) {
    // A null set gives a default BodyJoin: NoSystem, with no name.
    if (!set)
        return BodyJoin{};
    BodyJoin joined = join(*set);
    // The set is kept only on success; otherwise it is destroyed on return.
    if (joined.status == BodyJoin::Status::Joined)
        adopt_elements(std::move(set));
    return joined;
}

void nbFactory::clear_catalogue() {
    catalogue_.clear();
}

CatalogueFileRead nbFactory::read_catalogue_file(const std::string& directory,
                                                 const std::string& file, bool comets) {
    std::vector<std::unique_ptr<nbOrbitalElements>> sets;
    // Sets go in only after the read, and result.file records the bare file name.
    CatalogueFileRead result = read_catalogue_sets(directory + "/" + file, comets, sets);
    result.file = file;
    for (auto& set : sets)
        catalogue_.insert(std::move(set));
    return result;
}

std::size_t nbFactory::load_catalogues(const std::string& directory, bool force,
                                       std::vector<CatalogueFileRead>* reads) {
    // Unless forced, a non-empty catalogue is returned as it is. Otherwise it is emptied and all
    // four files are read in order, with reads appended to rather than cleared.
    if (!force && !catalogue_.empty())
        return catalogue_.size();
    clear_catalogue();
    const struct {
        const char* file;
        bool comets;
    } files[] = {
        {COMETS_FILE, true}, {BRIGHT_FILE, false}, {UNUSUAL_FILE, false}, {CRITICAL_FILE, false}};
    for (const auto& f : files) {
        CatalogueFileRead read = read_catalogue_file(directory, f.file, f.comets);
        if (reads)
            reads->push_back(std::move(read));
    }
    return catalogue_.size();
}

bool nbFactory::adopt_elements(std::unique_ptr<nbOrbitalElements> set) {
    // A null set, no system, or a name with no body in the system is refused, and the set is
    // destroyed.
    if (!set || !system_ || !system_->find(set->name()))
        return false;
    catalogue_.insert(std::move(set));
    return true;
}

namespace {
// The one factory of the program. Constant initialisation sets the_factory
// to null first, so this constructor's assignment is the one that stays.
nbFactory process_factory;
} // namespace
