#include "nbody/time_scale.h"

#include "nbody/jpl_ephemeris.h"
#include "nbody/units.h"

double utc_to_tdb(double jd_utc) {
    return jd_utc + tt_minus_utc(jd_utc) / SECONDS_PER_DAY;
}

double tdb_to_utc(double jd_tdb) {
    // The offset changes by a second at most across the minute it spans:
    // twice is exact but within a leap second itself.
    double utc = jd_tdb - tt_minus_utc(jd_tdb) / SECONDS_PER_DAY;
    utc = jd_tdb - tt_minus_utc(utc) / SECONDS_PER_DAY;
    return utc;
}
