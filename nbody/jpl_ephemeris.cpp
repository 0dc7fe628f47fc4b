#include "nbody/jpl_ephemeris.h"

#include <cmath>
#include <mutex>

#include <swephexp.h>

#include "nbody/units.h"

namespace {

// The IAU's astronomical unit, m, in which the library gives its states.
constexpr double AU = 1.495978707e11;

// The library keeps its open files and caches in process-wide state.
std::mutex& library_lock() {
    static std::mutex lock;
    return lock;
}

// Debian's files, and nothing from the working directory: the library's
// own default path starts with ".", where a stray file would be read.
void set_path_once() {
    static bool done = false;
    if (done)
        return;
    done = true;
    swe_set_ephe_path("/usr/share/libswe/ephe:/usr/local/share/libswe/ephe");
}

// The library's message up to its fallback's note ("using Moshier eph."),
// which the program does not follow.
std::string first_line(const char* message) {
    std::string text(message);
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.erase(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == ';' || text.back() == '.'))
        text.pop_back();
    return text;
}

int library_number(EphemerisBody body) {
    switch (body) {
    case EphemerisBody::Sun:
        return SE_SUN;
    case EphemerisBody::Mercury:
        return SE_MERCURY;
    case EphemerisBody::Venus:
        return SE_VENUS;
    case EphemerisBody::Earth:
        return SE_EARTH;
    case EphemerisBody::Moon:
        return SE_MOON;
    case EphemerisBody::Mars:
        return SE_MARS;
    case EphemerisBody::Jupiter:
        return SE_JUPITER;
    case EphemerisBody::Saturn:
        return SE_SATURN;
    case EphemerisBody::Uranus:
        return SE_URANUS;
    case EphemerisBody::Neptune:
        return SE_NEPTUNE;
    case EphemerisBody::Pluto:
        return SE_PLUTO;
    case EphemerisBody::Ceres:
        return SE_CERES;
    case EphemerisBody::Pallas:
        return SE_PALLAS;
    case EphemerisBody::Juno:
        return SE_JUNO;
    case EphemerisBody::Vesta:
        return SE_VESTA;
    }
    return SE_SUN;
}

// DE430's and DE431's constants, AU^3/day^2, in km^3/s^2.
constexpr double AU3_DAY2 = 1.495978707e8 * 1.495978707e8 * 1.495978707e8 / (86400.0 * 86400.0);

const EphemerisAsteroid ASTEROIDS[EPHEMERIS_ASTEROID_COUNT] = {
    {EphemerisBody::Ceres, "Ceres", 1.400476556172344e-13 * AU3_DAY2, 469.7e3},
    {EphemerisBody::Pallas, "Pallas", 3.104448198938713e-14 * AU3_DAY2, 256.0e3},
    {EphemerisBody::Juno, "Juno", 4.282343967799500e-15 * AU3_DAY2, 123.3e3},
    {EphemerisBody::Vesta, "Vesta", 3.854750187808810e-14 * AU3_DAY2, 262.7e3},
};

} // namespace

// The built-in bodies lead the ephemeris' list in the same order, so one is
// the other's number.
static_assert(static_cast<int>(EphemerisBody::Pluto) == static_cast<int>(SolarBody::Pluto) &&
                  static_cast<int>(EphemerisBody::Moon) == static_cast<int>(SolarBody::Moon) &&
                  static_cast<int>(EphemerisBody::Sun) == static_cast<int>(SolarBody::Sun),
              "EphemerisBody must begin with SolarBody's values in order");

EphemerisBody ephemeris_body(SolarBody body) {
    return static_cast<EphemerisBody>(static_cast<int>(body));
}

const EphemerisAsteroid* ephemeris_asteroids() {
    return ASTEROIDS;
}

bool ephemeris_state(EphemerisBody body, double jd_tdb, BodyState& state, std::string* why,
                     bool about_sun) {
    if (!std::isfinite(jd_tdb)) {
        if (why)
            *why = "the date is not a number";
        return false;
    }
    // Geometric positions about the barycentre, in the ecliptic of J2000.0
    // without nutation: what an integration starts from.
    const int32 flags = SEFLG_SWIEPH | SEFLG_SPEED | (about_sun ? SEFLG_HELCTR : SEFLG_BARYCTR) |
                        SEFLG_J2000 | SEFLG_NONUT | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL |
                        SEFLG_XYZ;
    double x[6] = {};
    char error[AS_MAXCH] = "";
    int32 got;
    {
        std::lock_guard<std::mutex> hold(library_lock());
        set_path_once();
        got = swe_calc(jd_tdb, library_number(body), flags, x, error);
    }
    // Without its files the library falls back on its own theory and says
    // so only in the flags it returns.
    if (got < 0 || !(got & SEFLG_SWIEPH)) {
        if (why)
            *why = error[0] ? first_line(error) : "the ephemeris files cannot be read";
        return false;
    }
    for (double v : x)
        if (!std::isfinite(v)) {
            if (why)
                *why = "the ephemeris gave no finite state";
            return false;
        }
    state.position = vec3d(x[0], x[1], x[2]) * AU;
    state.velocity = vec3d(x[3], x[4], x[5]) * (AU / SECONDS_PER_DAY);
    return true;
}

bool kept_about_sun(EphemerisBody body) {
    // Mercury and Venus are kept about the Sun in the files, the asteroids
    // come from their own heliocentric integration; an integration from
    // these states about the barycentre drifts 150 km a year off Mercury.
    switch (body) {
    case EphemerisBody::Mercury:
    case EphemerisBody::Venus:
    case EphemerisBody::Ceres:
    case EphemerisBody::Pallas:
    case EphemerisBody::Juno:
    case EphemerisBody::Vesta:
        return true;
    default:
        return false;
    }
}

bool ephemeris_covers(double jd_tdb) {
    BodyState state;
    for (int k = 0; k <= static_cast<int>(EphemerisBody::Vesta); ++k)
        if (!ephemeris_state(static_cast<EphemerisBody>(k), jd_tdb, state))
            return false;
    return true;
}

namespace {

// TT - UTC as the library gives it, s: from its leap seconds from 1972 on,
// from its Delta T before, and beyond its table from its Delta T forecast.
double library_tt_minus_utc(double jd_utc) {
    int year, month, day;
    double hours;
    double tt_ut[2] = {};
    char error[AS_MAXCH] = "";
    std::lock_guard<std::mutex> hold(library_lock());
    set_path_once();
    swe_revjul(jd_utc, SE_GREG_CAL, &year, &month, &day, &hours);
    // The whole day's UTC midnight: the library reads a leap second's
    // minute as 61 seconds long, which a fraction of a day cannot say.
    if (swe_utc_to_jd(year, month, day, 0, 0, 0.0, SE_GREG_CAL, tt_ut, error) < 0)
        return std::nan("");
    const double midnight = std::floor(jd_utc - 0.5) + 0.5;
    return (tt_ut[0] - midnight) * SECONDS_PER_DAY;
}

bool whole_leap_seconds(double tt_minus_utc) {
    const double leap = tt_minus_utc - 32.184;
    // A day's JD holds a time to some 40 us.
    return std::fabs(leap - std::round(leap)) < 1e-3;
}

constexpr double JD_1972 = 2441317.5; // UTC's leap seconds begin

} // namespace

double tt_minus_utc(double jd_utc) {
    if (!std::isfinite(jd_utc))
        return 0;
    double offset = library_tt_minus_utc(jd_utc);
    if (jd_utc < JD_1972)
        return std::isfinite(offset) ? offset : 0;
    if (std::isfinite(offset) && whole_leap_seconds(offset))
        return offset;
    // Past the last leap second announced UTC keeps its offset; the library
    // would forecast the Earth's rotation instead. The last date its table
    // covers, found once a year at a time back from 2399.
    static const double after_table = [] {
        for (double back = 2597640.5; back > JD_1972; back -= 365.25) {
            const double last = library_tt_minus_utc(back);
            if (std::isfinite(last) && whole_leap_seconds(last))
                return last;
        }
        return 32.184 + 10; // UTC's offset in 1972
    }();
    return after_table;
}
