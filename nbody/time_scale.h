// The two clocks of the simulation. The program's own mode runs on the
// date the user gave, taken as UTC. The high-accuracy mode runs on TDB, the
// ephemeris' time, and shows UTC: an element set's epoch is in TDB (TT), and
// the two differ by over a minute today.
#pragma once

double utc_to_tdb(double jd_utc);
double tdb_to_utc(double jd_tdb);
