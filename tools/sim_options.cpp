/*
 * Turns the simulator's command line into SimOptions. Each value's form and range is checked as it
 * is read, and the combinations of options are checked once every argument has been seen. Two name
 * lists tell flags from options that take a value; any other word is an unknown option, and a
 * value option takes the next argument whatever it looks like. --date and --until become Julian
 * dates, with is_gregorian_date choosing the calendar. The first problem ends parsing with false
 * and a message quoting the option and its value.
 */
#include "tools/sim_options.h"

#include <cstring>

#include "nbody/julian.h"
#include "nbody/parse_number.h"

// Printed for --help; its ranges and defaults are written out by hand, so a limit changed in the
// checks below must be changed in this text too.
const char* const SIM_USAGE = R"(Usage: zenorb-sim [options]

Builds the Sun, the eight planets, the Moon and Pluto for a start date,
optionally adds comets and asteroids, integrates them under Newtonian gravity
and prints their heliocentric states (metres, metres per second; ecliptic
frame, x toward the equinox, z toward the ecliptic north pole).

Start date (default: today's date, 00:00 UTC):
  --jd JD              Julian date, 0 to 5373484.5
  --date YYYY-MM-DD    00:00 of that date (Gregorian from 1582-10-15 on,
                       Julian calendar before; years -4712 to 9999)

Integration:
  --step DAYS          time step in days, 0.001 to 30 (default 0.26)
  --steps N            number of steps (default 0: the initial state)
  --until YYYY-MM-DD[THH:MM[:SS]]
                       run to that moment (UTC), forwards or backwards,
                       the last step shortened to land on it, instead of
                       --steps
  --every K            also print the state every K steps (with step 0);
                       with --film or --frames, a picture as often
  --no-zero-momentum   keep the total momentum; by default it is removed
                       after the build and again after bodies were added
  --accurate           the high-accuracy mode (the window's "High
                       accuracy"): the Sun, the planets, the Moon, Pluto,
                       Ceres, Pallas, Juno and Vesta from JPL's DE431 (the
                       Swiss Ephemeris' files, 1800 to 2399; the analytic
                       theories elsewhere), in the ecliptic of J2000.0,
                       with relativity and the Earth's J2, time in TDB
                       shown as UTC, each step crossed by an adaptive
                       Bulirsch-Stoer integrator in sub-steps; catalogue
                       asteroids and looked-up objects are carried from
                       their epochs. Without it the planets come in the
                       ecliptic of the start date (docs/accuracy.md says
                       how far each mode drifts)

Extra bodies:
  --catalogue DIR      read the catalogue files zenorb_comets.txt,
                       zenorb_bright.txt, zenorb_unusual.txt and
                       zenorb_critical.txt (Minor Planet Center "Soft06"
                       lines) from DIR; a file that is there but cannot
                       be read is named in a warning and left out
  --add NAME           add the catalogue object NAME at the start date
                       (repeatable; blanks in NAME may be written as
                       blanks or underscores). When the catalogue holds
                       NAME twice, the set with the latest epoch is used.
                       A name already in the system (Sun, or an object
                       added before) is refused.
  --lookup NAME        look NAME (a name or designation, as "Apophis",
                       "2004 MN4", "1P") up in JPL's Small-Body Database
                       and add it at the start date (repeatable; after the
                       --add objects). Needs the network; the environment
                       variable ZENORB_SBDB_URL replaces the database's
                       address. A name that matches several objects lists
                       them; an object on an open orbit (e >= 1) is refused,
                       as is one whose values, as the "Add Single Object"
                       page shows them (16 decimals), the simulation
                       cannot use.
  --save FILE.xml      with one --lookup: also write the object's element
                       file, as the "Add Single Object" page saves it; a
                       name or value its reader would refuse (characters
                       XML cannot hold, a file over 64 KiB) is an error
  --elements FILE.xml  add the object of a single-object element file, as
                       the desktop program's "Add Single Object" page
                       saves it (repeatable; after the --add objects). A
                       file that cannot be read, is not an element file or
                       holds elements the simulation cannot carry is an
                       error, as is a name already in the system.

Picture of the final state (drawn without a display, as the program's
window would show it: orbits, fading, names and the Sun on, axes off):
  --png FILE           write a PNG picture
  --size WxH           picture size in pixels, 16 to 8192 each
                       (default 1280x960)
  --view north|equinox|oblique
                       from above the ecliptic north pole (default), from
                       the vernal equinox, or from an oblique viewpoint
  --track NAME         keep body NAME in the centre (default Sun; "none"
                       keeps the origin there)
  --simplified         the simplified drawing mode

Film of the run (the pictures as with --png, their size, view, track and
drawing mode taken from the same options; a picture at the start and one
every K steps of --every, every step without it):
  --film FILE.mp4      encode the pictures as an MP4 film: H.264 (libx264,
                       preset ultrafast) where FFmpeg carries it, else
                       MPEG-4 part 2. A file there is replaced. An odd
                       width or height gets one black column or row more.
                       The film is written in fragments of a second: when
                       writing stops early (a full disk, a killed run) the
                       file holds a playable film of the frames before
  --frames DIR         write the pictures as numbered PNG files
                       DIR/frame-000001.png, frame-000002.png, ... (DIR
                       made when missing), each written whole or not at all
  --fps N              frames per second of the film, 1 to 240 (default 30)

Output:
  --format csv|json    csv (default): a header line
                       step,jd,name,x_m,y_m,z_m,vx_mps,vy_mps,vz_mps
                       then one line per body in name order; json: one
                       object with a "states" array. Numbers have 17
                       significant digits.
  --approaches FILE.csv
                       also write the run's close approaches of comets and
                       asteroids to heavy bodies, one line per pass in
                       time order under the header
                       object,with,jd,utc,distance_km,distance_au,speed_km_s
                       (the least centre-to-centre distance and the
                       relative speed then; names with a comma or a quote
                       in quotes). A pass counts within 0.05 AU of the
                       Earth, the Moon, the Sun or Pluto and 0.1 AU of the
                       other planets. The file is replaced whole once the
                       run ends, and also when it stops at a state that is
                       no longer finite. Without --accurate the passes are
                       rough, and a note on standard error says so: the
                       long steps of the program's own mode stray from the
                       motion by more than a pass's scale
  --watch AU           the watch radius of every heavy body instead,
                       0.0001 to 10 AU
  --help               this text

Updating the catalogue lists (for a scheduled job; nothing is simulated):
  --download DIR       fetch the Minor Planet Center's four lists into DIR
                       (made when missing) as the download dialog does:
                       the files zenorb_comets.txt, zenorb_bright.txt (this
                       year's), zenorb_unusual.txt and zenorb_critical.txt,
                       each replaced only by a whole, checked list; the
                       reason of each list that failed goes to standard
                       error and the others are fetched still
  --server URL         the server to fetch them from instead of
                       https://www.minorplanetcenter.net/ (the lists'
                       paths follow it)

Two outputs that reach one file (--film, --png, --approaches, --save, a
picture of --frames or standard output; relative names, links and hard
links resolved) are a usage error naming both, and nothing is run.

Exit status: 0 success; 1 bad input (file, object name), a state that is
no longer finite (the run stops at the first such step) or a list that
could not be fetched; 2 bad usage.
)";

// Options without a value; "-h" is matched on its own in parse_sim_options because it is not in
// this list.
const std::vector<std::string> SIM_FLAGS = {"--help", "--no-zero-momentum", "--simplified",
                                            "--accurate"};
// Options that consume the following argument. A word in neither list is refused as unknown, so a
// new option must be listed here and also handled in the branch chain of parse_sim_options.
const std::vector<std::string> SIM_VALUE_OPTIONS = {
    "--jd",        "--date", "--step",       "--steps",    "--every",  "--elements",
    "--catalogue", "--add",  "--lookup",     "--save",     "--format", "--png",
    "--size",      "--view", "--track",      "--download", "--server", "--film",
    "--frames",    "--fps",  "--approaches", "--watch",    "--until"};

namespace {

// Exact string comparison against each name, so a spelling like "--jd=5" is not --jd and ends up
// as an unknown option.
bool sim_option_is(const std::string& option, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (option == name)
            return true;
    return false;
}

// value is written only when text parses and lies in the closed range [low, high], so a failed
// check leaves the caller's default in place; with 0.0001 and 10, "10" passes and "10.5" does not.
bool number_in(const std::string& text, double low, double high, double& value) {
    double v = 0;
    if (!parse_double(text, v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

// Whole-number counterpart of number_in, with the same inclusive bounds and the same rule of
// writing value only on success.
bool count_in(const std::string& text, long low, long high, long& value) {
    long v = 0;
    if (!parse_long(text, v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

// month must already be 1 to 12, since it indexes the table directly. The Julian calendar has a
// leap year every fourth year, while the Gregorian one drops century years not divisible by 400:
// 1900 gets 28 days in Gregorian and 29 in Julian, and 2000 gets 29 in both. For years at or below
// 0, % gives 0 or a negative remainder, so 0 and -4 count as leap years and -1 does not.
int days_in_month(int year, int month, bool gregorian) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2)
        return days[month - 1];
    const bool leap =
        gregorian ? (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) : year % 4 == 0;
    return leap ? 29 : 28;
}

// Splits at the first lowercase 'x'; both sides must parse as int and lie in 16 to 8192.
// "1280x960" gives 1280 and 960, while "1280X960" has no 'x' and is refused. width and height are
// written only when both sides pass.
bool parse_size(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !parse_int(std::string_view(text).substr(0, x), w) ||
        !parse_int(std::string_view(text).substr(x + 1), h) || w < 16 || h < 16 || w > 8192 ||
        h > 8192)
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace

// Accepts YYYY-MM-DD with a year of any length and an optional leading '-', then a month and a day
// of exactly two digits each. The day is checked against the month length of the calendar the date
// falls in, so "2023-02-29" and "2024-04-31" are refused. jd is set to 00:00 of the day only on
// success.
bool parse_iso_date(const std::string& text, double& jd) {
    if (text.empty())
        return false;
    // An optional sign for years before 1 (astronomical numbering).
    const std::size_t first_dash = text.find('-', text[0] == '-' ? 1 : 0);
    // A text with no separating dash after the year, such as "2024" or "-44", is refused here.
    if (first_dash == std::string::npos)
        return false;
    const std::size_t second_dash = text.find('-', first_dash + 1);
    // Both dashes must stand three characters apart and the second must be three characters from
    // the end, which makes month and day exactly two characters each; "2024-2-01" and "2024-02-1"
    // are refused.
    if (second_dash == std::string::npos || text.size() - second_dash != 3 ||
        second_dash - first_dash != 3)
        return false;
    // Digits only, but for the year's leading '-': parse_int would take a
    // sign inside the date too ("2000-+1-01").
    const std::string_view digits = std::string_view(text).substr(text[0] == '-' ? 1 : 0);
    // This loop also refuses blanks and any other character that parse_int might otherwise skip or
    // accept.
    for (std::size_t k = 0; k < digits.size(); ++k)
        if (digits[k] != '-' && !(digits[k] >= '0' && digits[k] <= '9'))
            return false;
    int year = 0, month = 0, day = 0;
    // The year slice keeps the leading '-', so "-0044-03-15" gives year -44, month 3 and day 15.
    if (!parse_int(std::string_view(text).substr(0, first_dash), year) ||
        !parse_int(std::string_view(text).substr(first_dash + 1, 2), month) ||
        !parse_int(std::string_view(text).substr(second_dash + 1, 2), day))
        return false;
    // The day's upper bound depends on the calendar, so it is checked after the calendar is known.
    if (year < FIRST_YEAR || year > LAST_YEAR || month < 1 || month > 12 || day < 1)
        return false;
    // The same calendar choice feeds both the month length and the conversion, so a date near the
    // reform is judged and converted in one calendar.
    const bool gregorian = is_gregorian_date(year, month, day);
    if (day > days_in_month(year, month, gregorian))
        return false;
    // Hours, minutes and seconds are all zero, so jd is midnight at the start of the day.
    jd = nbJulianDate(year, month, double(day), 0, 0, 0, gregorian).jd();
    return true;
}

// With no 'T', substr(0, npos) is the whole text and the result is midnight of that date.
// Otherwise the clock time is added as a fraction of a day: "2030-01-01T12:30" adds (12*3600 +
// 30*60)/86400 = 0.5208333 to the date's Julian date.
bool parse_iso_moment(const std::string& text, double& jd) {
    const std::size_t t = text.find('T');
    if (!parse_iso_date(text.substr(0, t), jd))
        return false;
    if (t == std::string::npos)
        return true;
    const std::string time = text.substr(t + 1);
    // HH:MM or HH:MM:SS, two digits each.
    if (time.size() != 5 && time.size() != 8)
        return false;
    int parts[3] = {0, 0, 0};
    // Pairs of digits start at 0, 3 and 6. A size of 5 runs k = 0 and 1, and a size of 8 also runs
    // k = 2; a colon is required only where a later pair follows. Seconds left unread stay 0.
    for (std::size_t k = 0; k * 3 < time.size(); ++k) {
        const std::string_view two = std::string_view(time).substr(k * 3, 2);
        if ((k * 3 + 2 < time.size() && time[k * 3 + 2] != ':') ||
            two.find_first_not_of("0123456789") != std::string_view::npos ||
            !parse_int(two, parts[k]))
            return false;
    }
    // No leap second: ":60" is refused. Negative parts cannot occur because only digits passed the
    // loop.
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return false;
    jd += (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
    return true;
}

// Reads argv from index 1 onward into options, which holds the defaults, and overwrites only what
// is given. For a single-valued option the last occurrence wins, while --add, --lookup and
// --elements collect every occurrence in order. --jd and --date both set options.jd, so whichever
// comes last decides the start date.
bool parse_sim_options(int argc, const char* const* argv, SimOptions& options, std::string& error) {
    // Kept so that a run mixing --download with a simulation option can name the offending option;
    // --help, --download and --server never set it.
    std::string simulation_option; // the last option of a simulation run, if any
    bool fps_given = false;
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        if (option == "-h" || sim_option_is(option, SIM_FLAGS)) {
            // Help only sets a flag and parsing goes on, so an unknown option after --help still
            // fails. Returning true therefore leaves it to the caller to check options.help.
            if (option == "--help" || option == "-h") {
                options.help = true;
                continue;
            }
            if (option == "--no-zero-momentum")
                options.zero_momentum = false;
            else if (option == "--simplified")
                options.simplified = true;
            else if (option == "--accurate")
                options.accurate = true;
            // Every flag but help counts as a simulation option, so "--download DIR --accurate" is
            // refused below.
            simulation_option = option;
            continue;
        }
        if (!sim_option_is(option, SIM_VALUE_OPTIONS)) {
            error = "unknown option '" + option + "' (see --help)";
            return false;
        }
        // A value option as the last argument has nothing to consume.
        if (k + 1 >= argc) {
            error = "option " + option + " needs a value";
            return false;
        }
        // The next argument is taken even if it looks like an option: "--png --film" sets png_file
        // to "--film".
        const std::string value = argv[++k];
        const std::string culprit = option + " '" + value + "'";
        // An empty name would quietly read or write nothing (or the root).
        if (value.empty() &&
            (option == "--catalogue" || option == "--png" || option == "--elements" ||
             option == "--save" || option == "--download" || option == "--film" ||
             option == "--frames" || option == "--approaches")) {
            error = "bad " + culprit + ": expected a file or folder name";
            return false;
        }
        // A --lookup made only of blanks and tabs is refused; --add has no such check.
        if (option == "--lookup" && value.find_first_not_of(" \t") == std::string::npos) {
            error = "bad " + culprit + ": expected a name or designation";
            return false;
        }
        // Set before the value is checked, though a failed check returns at once, so only accepted
        // options are reported later.
        if (option != "--download" && option != "--server")
            simulation_option = option;
        if (option == "--download") {
            options.download_dir = value;
        } else if (option == "--server") {
            if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
                error = "bad " + culprit + ": expected an http:// or https:// address";
                return false;
            }
            options.server = value;
        } else if (option == "--jd") {
            double jd = 0;
            // The same bounds appear in the usage text and in the message below, and must be
            // changed together.
            if (!number_in(value, 0, 5373484.5, jd)) {
                error = "bad " + culprit + ": expected a Julian date from 0 to 5373484.5";
                return false;
            }
            options.jd = jd;
        } else if (option == "--date") {
            double jd = 0;
            if (!parse_iso_date(value, jd)) {
                error = "bad " + culprit + ": expected a date YYYY-MM-DD from -4712 to 9999";
                return false;
            }
            options.jd = jd;
        } else if (option == "--step") {
            // number_in writes options.step_days only on success, so a bad value never
            // half-changes the default before the error return.
            if (!number_in(value, MIN_STEP_DAYS, MAX_STEP_DAYS, options.step_days)) {
                error = "bad " + culprit + ": expected a number of days from 0.001 to 30";
                return false;
            }
        } else if (option == "--steps") {
            // 0 is allowed and means the run prints only its initial state.
            if (!count_in(value, 0, 1000000000L, options.steps)) {
                error = "bad " + culprit + ": expected a whole number from 0 to 1000000000";
                return false;
            }
        } else if (option == "--until") {
            double jd = 0;
            if (!parse_iso_moment(value, jd)) {
                error = "bad " + culprit +
                        ": expected a moment YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
                        "YYYY-MM-DDTHH:MM:SS (UTC)";
                return false;
            }
            // Its presence is tested against --steps after the loop, not here, so the order of the
            // two options does not matter.
            options.until = jd;
        } else if (option == "--every") {
            // The lower bound here is 1, while SimFilm::every still treats a value of 0 or below
            // as 1, which covers the default when --every is not given.
            if (!count_in(value, 1, 1000000000L, options.every)) {
                error = "bad " + culprit + ": expected a whole number from 1 to 1000000000";
                return false;
            }
        } else if (option == "--elements") {
            options.element_files.push_back(value);
        } else if (option == "--catalogue") {
            options.catalogue_dir = value;
        } else if (option == "--add") {
            options.add_names.push_back(value);
        } else if (option == "--lookup") {
            options.lookup_names.push_back(value);
        } else if (option == "--save") {
            options.save_file = value;
        } else if (option == "--approaches") {
            options.approaches_file = value;
        } else if (option == "--watch") {
            double au = 0;
            if (!number_in(value, 0.0001, 10, au)) {
                error = "bad " + culprit + ": expected a radius in AU from 0.0001 to 10";
                return false;
            }
            options.watch_au = au;
        } else if (option == "--png") {
            options.png_file = value;
        } else if (option == "--size") {
            if (!parse_size(value, options.width, options.height)) {
                error = "bad " + culprit + ": expected WIDTHxHEIGHT, each from 16 to 8192";
                return false;
            }
        } else if (option == "--view") {
            if (value == "north")
                options.view = SimOptions::View::North;
            else if (value == "equinox")
                options.view = SimOptions::View::Equinox;
            else if (value == "oblique")
                options.view = SimOptions::View::Oblique;
            else {
                error = "bad " + culprit + ": expected north, equinox or oblique";
                return false;
            }
        } else if (option == "--film") {
            options.film_file = value;
        } else if (option == "--frames") {
            options.frames_dir = value;
        } else if (option == "--fps") {
            long fps = 0;
            // The range 1 to 240 fits an int, so the cast below cannot overflow.
            if (!count_in(value, 1, 240, fps)) {
                error = "bad " + culprit + ": expected a whole number from 1 to 240";
                return false;
            }
            options.fps = int(fps);
            // Recorded apart from the value because the default cannot tell a given rate from a
            // missing one, and --fps without --film is refused below.
            fps_given = true;
        } else if (option == "--track") {
            options.track = value;
        } else if (option == "--format") {
            if (value == "csv")
                options.format = SimOptions::Format::Csv;
            else if (value == "json")
                options.format = SimOptions::Format::Json;
            else {
                error = "bad " + culprit + ": expected csv or json";
                return false;
            }
        }
    }
    // The combination checks run after every argument, so the order of the options on the command
    // line never changes the outcome.
    if (!options.server.empty() && options.download_dir.empty()) {
        error = "--server needs --download DIR";
        return false;
    }
    // The message names the last simulation option seen, not the first.
    if (!options.download_dir.empty() && !simulation_option.empty()) {
        error = "--download fetches the lists and simulates nothing: " + simulation_option +
                " goes with another run";
        return false;
    }
    if (fps_given && options.film_file.empty()) {
        error = "--fps needs --film FILE.mp4, the film it times";
        return false;
    }
    // Only --add reads the catalogue; --lookup and --elements need no --catalogue.
    if (!options.add_names.empty() && options.catalogue_dir.empty()) {
        error = "--add needs --catalogue DIR to find the object";
        return false;
    }
    // A given "--steps 0" together with --until passes, because 0 is also the default and the two
    // cannot be told apart.
    if (options.until && options.steps != 0) {
        error = "--until and --steps both say how far to run: give one";
        return false;
    }
    // Both zero and several lookups are refused, since the file holds a single object's elements.
    if (!options.save_file.empty() && options.lookup_names.size() != 1) {
        error = "--save needs exactly one --lookup NAME, the object whose file it writes";
        return false;
    }
    return true;
}
