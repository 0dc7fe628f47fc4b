// Runs the headless simulator as a user would and reads what it prints.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/init.h>

#include "common/film_probe.h"
#include "common/loopback_server.h"
#include "common/proxy_environment.h"
#include "common/sbdb_answers.h"
#include "common/temp_dir.h"
#include "nbody/elements.h"
#include "nbody/parse_number.h"
#include "readers/element_file.h"
#include "tools/sim_options.h"
#include "tools/sim_outputs.h"

namespace {

// Runs the simulator executable through a shell, as a user would, and checks its exit status,
// standard output, standard error and the files it writes. `run` builds one command line per call,
// reads standard output through a pipe and standard error from a per-process file, and returns all
// three in a SimRun. `lines`, `fields` and `csv_fields` then split that text for the checks. The
// tests cover the printed states, step and date options, pictures, films, frame folders,
// close-approach files, catalogue, element-file and look-up input, and list downloads. They expect
// usage errors to end with status 2 and other failures with status 1, and they send look-ups and
// downloads only to loopback addresses.
struct SimRun {
    // Stays -1 when popen fails or the shell does not exit normally; otherwise it is the shell's
    // exit code, which is the simulator's, or timeout's own code when it has to stop a hung run.
    int status = -1;
    // Everything the simulator wrote to standard output, read whole through the pipe.
    std::string out;
    // Standard error, collected from the redirect file only after the process has ended.
    std::string err;
};

// Without a display when asked, as on a server; `shell` runs first in the
// same shell (a resource limit, say).
SimRun run(const std::string& arguments, bool no_display = false, const std::string& shell = "") {
    // ctest runs tests in parallel processes: each keeps its own file.
    const std::string err_file =
        testing::TempDir() + "zenorb-sim-stderr-" + std::to_string(getpid()) + ".txt";
    // A run that hangs fails on its own rather than stalling the tests.
    const std::string command = shell + "timeout 60 " + (no_display ? "env -u DISPLAY " : "") +
                                ZENORB_SIM + " " + arguments + " 2>" + err_file;
    // A default SimRun (status -1, empty text) is what comes back when the pipe cannot be opened.
    SimRun result;
    // popen hands the command to /bin/sh, so the shell prefix, "timeout 60", "env -u DISPLAY" and
    // the 2> redirect all take effect; only standard output comes through the pipe.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    // Reads until end of stream before pclose, so a child that prints a lot is never left blocked
    // on a full pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code: WIFEXITED and WEXITSTATUS unpack it, and a
    // shell ended by a signal counts as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The redirect file exists once the shell has started the command; if it cannot be opened, err
    // stays empty.
    if (FILE* err = fopen(err_file.c_str(), "r")) {
        while ((n = fread(buffer, 1, sizeof buffer, err)) > 0)
            result.err.append(buffer, n);
        fclose(err);
    }
    // Removed after each run so that no file is left behind in the temporary folder.
    std::remove(err_file.c_str());
    return result;
}

// getline splits on '\n': "a\nb\n" gives {"a", "b"} with no empty last entry, "" gives an empty
// vector, and a '\r' stays in its line. Counting the lines of r.err is how the tests count
// messages.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Splits on every comma and knows nothing of quotes: "1,2,,x" gives {"1", "2", "", "x"}, and a
// trailing comma adds no empty field. Names that hold commas need csv_fields.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        out.push_back(field);
    return out;
}

TEST(SimCli, PrintsOneLinePerBodyAndStateInNameOrder) {
    // With --steps 4 --every 2, the states of steps 0, 2 and 4 are printed, each as one row per
    // body.
    const SimRun r = run("--date 2000-01-01 --steps 4 --every 2");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 1u + 3 * 11); // steps 0, 2 and 4
    EXPECT_EQ(rows[0], "step,jd,name,x_m,y_m,z_m,vx_mps,vy_mps,vz_mps");
    // The eleven built-in bodies in the order their names sort as bytes, so "Earth" comes first
    // and "Venus" last.
    const char* order[] = {"Earth", "Jupiter", "Mars", "Mercury", "Moon", "Neptune",
                           "Pluto", "Saturn",  "Sun",  "Uranus",  "Venus"};
    for (int state = 0; state < 3; ++state)
        for (int b = 0; b < 11; ++b) {
            // Row index: the header, then 11 rows per state. For example, state 1 and body 2
            // (Mars) give rows[1 + 11 + 2] = rows[14].
            const auto f = fields(rows[1 + state * 11 + b]);
            ASSERT_EQ(f.size(), 9u);
            // The step column counts steps, not printed states, so state 2 shows step 4.
            EXPECT_EQ(f[0], std::to_string(2 * state));
            double jd = 0;
            ASSERT_TRUE(parse_double(f[1], jd));
            // 2000-01-01 00:00 is JD 2451544.5, and each step adds 0.26 days, so step 2 is at
            // 2451545.02 and step 4 at 2451545.54.
            EXPECT_NEAR(jd, 2451544.5 + 2 * state * 0.26, 1e-9);
            EXPECT_EQ(f[2], order[b]);
            for (int k = 3; k < 9; ++k) {
                double v = 0;
                // The six remaining columns, position in metres and velocity in metres per second
                // by the header, must each parse as a number.
                EXPECT_TRUE(parse_double(f[k], v)) << f[k];
            }
        }
    // 00:00 of 2000-01-01: the Earth is about 0.983 AU from the Sun.
    const auto earth = fields(rows[1]);
    double x = 0, y = 0;
    parse_double(earth[3], x);
    parse_double(earth[4], y);
    // Earth's row is rows[1] because it sorts first. The hypot of x and y, divided by 1.49598e11 m
    // per AU, is its distance from the origin in the x-y plane; z is left out.
    EXPECT_NEAR(std::hypot(x, y) / 1.49598e11, 0.9833, 0.001);
}

TEST(SimCli, JsonHoldsTheSameStates) {
    // JD 2451545 is noon of 2000-01-01. One step with no --format gives CSV, which is the
    // reference for the JSON run.
    const SimRun csv = run("--jd 2451545 --steps 1");
    const SimRun json = run("--jd 2451545 --steps 1 --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto first_body = fields(lines(csv.out)[1]);
    EXPECT_NE(json.out.find("\"states\": ["), std::string::npos);
    // Earth's x in the JSON must be the very text of its CSV field, so both formats print numbers
    // the same way.
    EXPECT_NE(json.out.find("{\"name\": \"Earth\", \"position_m\": [" + first_body[3] + ", "),
              std::string::npos);
    EXPECT_EQ(json.out.find("\"step\": 0"), std::string::npos); // only the final state
}

// --accurate is the window's "High accuracy": the Sun at the origin at the
// start, the planets in the ecliptic of J2000 (for 2025 some 21 arcminutes
// of precession from where the program's own mode puts them), and more
// steps in the same ticks.
TEST(SimCli, AccurateStartsInTheEclipticOfJ2000AndEndsElsewhere) {
    // The same start, steps and printing in both runs, so the mode is the only difference.
    const SimRun own = run("--date 2025-01-01 --steps 2 --every 2");
    const SimRun accurate = run("--date 2025-01-01 --steps 2 --every 2 --accurate");
    ASSERT_EQ(accurate.status, 0) << accurate.err;
    // Each body's line of a step, by name.
    auto states = [](const SimRun& r, const std::string& step) {
        // Keyed by name, so the two runs can be compared body by body even though the accurate run
        // has extra rows.
        std::map<std::string, std::vector<std::string>> by_name;
        for (const std::string& line : lines(r.out))
            if (fields(line)[0] == step)
                by_name[fields(line)[2]] = fields(line);
        return by_name;
    };
    // A field that does not parse fails the test and counts as 0 instead of stopping it.
    auto number = [](const std::vector<std::string>& row, int k) {
        double v = 0;
        EXPECT_TRUE(parse_double(row[k], v)) << row[k];
        return v;
    };
    // Both maps hold step 0, the starting state of each mode.
    const auto a = states(accurate, "0"), o = states(own, "0");
    // The ephemeris' four largest asteroids pull in this mode.
    EXPECT_EQ(a.size(), o.size() + 4);
    EXPECT_EQ(a.count("Vesta"), 1u);
    // The Earth's heliocentric longitude in radians: atan2 of its y and x taken relative to the
    // Sun's, so it does not depend on where each mode puts the origin.
    auto longitude = [&](const std::map<std::string, std::vector<std::string>>& m) {
        const auto &earth = m.at("Earth"), &sun = m.at("Sun");
        return std::atan2(number(earth, 4) - number(sun, 4), number(earth, 3) - number(sun, 3));
    };
    // Radians times 180/π times 3600 gives arcseconds. 1257″ is about 20.95′, the precession the
    // comment above speaks of, allowed ±15″.
    EXPECT_NEAR((longitude(o) - longitude(a)) * 180 / M_PI * 3600, 1257, 15) << "arcseconds";
    // After two ticks both clocks show the same date (UTC), in different places.
    const auto a2 = states(accurate, "2"), o2 = states(own, "2");
    // Field 1 is the JD and field 3 is x. After the same two ticks the dates match to the last
    // printed digit while the positions differ.
    EXPECT_EQ(a2.at("Earth")[1], o2.at("Earth")[1]);
    EXPECT_NE(a2.at("Earth")[3], o2.at("Earth")[3]);
}

// --until runs to a moment, forwards or backwards, landing on it: the last
// state printed is at that moment (UTC in both modes), and a whole number
// of steps needs no shortened one.
TEST(SimCli, UntilRunsToTheMomentEitherWay) {
    // Worked counts, at 0.26 days a step unless --step is given: 10.25 days / 0.26 ≈ 39.4, so 39
    // steps and a short 40th. 10 days / 0.25 is exactly 40. Backwards, 2451554.5 − 2451545.021 ≈
    // 9.479 days / 0.26 ≈ 36.5, so 37. Then 59.5 days / 0.26 ≈ 228.8, so 229.
    const struct {
        const char* arguments;
        double jd; // of the last state
        long last_step;
    } cases[] = {
        {"--date 2000-01-01 --until 2000-01-11T06:00", 2451554.75, 40}, // 39 steps and the rest
        {"--date 2000-01-01 --step 0.25 --until 2000-01-11", 2451554.5, 40},
        {"--date 2000-01-11 --until 2000-01-01T12:30:15", 2451545.0 + 1815 / 86400.0, 37},
        {"--accurate --date 2021-01-01 --until 2021-03-01T12:00", 2459275.0, 229},
    };
    for (const auto& c : cases) {
        // --every 1 prints every state, so the last row is the state that lands on the moment.
        const SimRun r = run(std::string(c.arguments) + " --every 1");
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.err;
        const auto rows = lines(r.out);
        ASSERT_GT(rows.size(), 1u);
        double jd = 0;
        ASSERT_TRUE(parse_double(fields(rows.back())[1], jd));
        // 1e-8 days is under a millisecond (0.864 ms), so the landing has to be exact, not merely
        // near.
        EXPECT_NEAR(jd, c.jd, 1e-8) << c.arguments;
        EXPECT_EQ(fields(rows.back())[0], std::to_string(c.last_step)) << c.arguments;
    }
}

// The usage text is where a user learns the options: each one the parser
// knows has its entry, and no entry names one the parser refuses.
TEST(SimCli, HelpExitsZeroAndListsEveryOptionTheParserKnows) {
    // Run without a display, so printing help must not need one.
    const SimRun help = run("--help", true);
    EXPECT_EQ(help.status, 0) << help.err;
    // Help is not an error: it prints nothing on standard error and exits 0.
    EXPECT_TRUE(help.err.empty()) << help.err;
    const SimRun short_form = run("-h", true);
    EXPECT_EQ(short_form.status, 0);
    // -h must print the very same text.
    EXPECT_EQ(short_form.out, help.out);

    // An entry is a line opening with two spaces and the option.
    std::set<std::string> listed;
    // Only lines indented by exactly two spaces and opening with "--" are entries. In "  --steps
    // N", the text from column 2 up to the first space or '|' gives "--steps".
    for (const std::string& line : lines(help.out))
        if (line.rfind("  --", 0) == 0)
            listed.insert(line.substr(2, line.find_first_of(" |", 2) - 2));
    // Per the test below, SIM_FLAGS holds the options that take no value and SIM_VALUE_OPTIONS
    // those that do. Set equality fails on an entry the parser lacks as well as on an option with
    // no entry.
    std::set<std::string> known(SIM_FLAGS.begin(), SIM_FLAGS.end());
    known.insert(SIM_VALUE_OPTIONS.begin(), SIM_VALUE_OPTIONS.end());
    EXPECT_EQ(listed, known);

    // Puts a program name in front as argv[0], as a real command line has, and parses into a fresh
    // SimOptions on each call.
    auto parse = [](std::vector<const char*> argv, std::string& error) {
        argv.insert(argv.begin(), "zenorb-sim");
        SimOptions options;
        return parse_sim_options(int(argv.size()), argv.data(), options, error);
    };
    // A flag alone must parse. An option that takes a value is given "x", which may be refused as
    // a value, but the error must never call the option unknown.
    for (const std::string& option : listed) {
        std::string error;
        const bool flag = std::count(SIM_FLAGS.begin(), SIM_FLAGS.end(), option) > 0;
        if (flag)
            EXPECT_TRUE(parse({option.c_str()}, error)) << option << ": " << error;
        else
            parse({option.c_str(), "x"}, error); // the value may be refused, the option not
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << option << ": " << error;
    }
    std::string error;
    // A name the parser does not know is refused, and the message quotes it.
    EXPECT_FALSE(parse({"--frobnicate"}, error));
    EXPECT_NE(error.find("unknown option '--frobnicate'"), std::string::npos) << error;
}

TEST(SimCli, AddsCatalogueObjectsByName) {
    // The single quotes keep the name with spaces as one argument for the shell.
    const SimRun r = run(std::string("--date 2014-05-23 --catalogue ") + ZENORB_TEST_DATA +
                         "/catalogue --add '1915 1953 EA' --add 2P/Encke");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    // 11 built-in bodies and the two added.
    ASSERT_EQ(rows.size(), 1u + 13);
    // In the printed name the spaces become underscores, while "2P/Encke" keeps its slash.
    EXPECT_EQ(fields(rows[1])[2], "1915_1953_EA"); // digits sort first
    EXPECT_EQ(fields(rows[2])[2], "2P/Encke");
}

TEST(SimCli, DrawsAPictureWithoutADisplay) {
    // The pid in the name, as in run, keeps parallel test processes off each other's file.
    const std::string png =
        testing::TempDir() + "zenorb-sim-test-" + std::to_string(getpid()) + ".png";
    // Removed first so that a picture from an earlier run cannot pass LoadFile.
    std::remove(png.c_str());
    const SimRun r = run("--date 2000-01-01 --steps 300 --size 200x150 --png " + png, true);
    ASSERT_EQ(r.status, 0) << r.err;
    // wxInitializer sets up the toolkit for this test's scope, and the PNG handler must be
    // registered before LoadFile can read a PNG.
    wxInitializer toolkit;
    wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    ASSERT_TRUE(image.LoadFile(png, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetWidth(), 200);
    EXPECT_EQ(image.GetHeight(), 150);
    // The Sun is tracked: its disc covers the centre of the picture.
    EXPECT_EQ(image.GetRed(98, 73), 255);
    EXPECT_EQ(image.GetGreen(98, 73), 150);
    EXPECT_EQ(image.GetBlue(98, 73), 30);
    std::remove(png.c_str());

    // The folder does not exist, so writing fails at run time: status 1, not a usage error.
    const SimRun bad = run("--png " + testing::TempDir() + "no/such/dir/x.png", true);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot write the picture"), std::string::npos) << bad.err;
    // A tracked name that is no body fails with nothing on standard output, not even the header.
    const SimRun untracked = run("--png " + png + " --track Vulcan", true);
    EXPECT_EQ(untracked.status, 1);
    EXPECT_TRUE(untracked.out.empty());
}

// A picture that cannot be written whole is a message and status 1, and
// leaves no partial file and any earlier picture as it was.
TEST(SimCli, APictureIsWrittenWholeOrNotAtAll) {
    // A per-process folder, removed and made again so that leftovers from an earlier run do not
    // count.
    const std::string dir = testing::TempDir() + "zenorb-sim-png-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // /dev/full exists but is a device, and the run refuses it by kind.
    const SimRun device = run("--png /dev/full", true);
    EXPECT_EQ(device.status, 1);
    EXPECT_NE(device.err.find("'/dev/full': it is a device, not a regular file"), std::string::npos)
        << device.err;
    // The file is there; what fails is making the new one beside it.
    const SimRun proc = run("--png /proc/version", true);
    EXPECT_EQ(proc.status, 1);
    EXPECT_NE(proc.err.find("cannot write the picture '/proc/version': no new file can be made "
                            "in its folder ("),
              std::string::npos)
        << proc.err;
    // The reason is given once, on a single line.
    EXPECT_EQ(lines(proc.err).size(), 1u) << proc.err;

    // A file-size limit far below a picture's size stops the write half-way.
    const std::string kept = dir + "/kept.png";
    // The text is not a picture, so reading it back afterwards shows whether a failed run replaced
    // it.
    std::ofstream(kept) << "an earlier picture";
    // First a name with no file yet, then the existing file. The limit must stop both writes and
    // leave the folder as it was.
    for (const std::string& png : {dir + "/new.png", kept}) {
        // ulimit -f 2 runs in the same shell before timeout, so the simulator inherits a limit of
        // 2 blocks (1024 bytes with dash's 512-byte blocks).
        const SimRun limited = run("--png " + png, true, "ulimit -f 2; ");
        EXPECT_EQ(limited.status, 1) << png;
        EXPECT_NE(limited.err.find("File too large"), std::string::npos) << limited.err;
    }
    // files_in lists the folder's names. Only kept.png means neither run left its half-written
    // picture behind.
    EXPECT_EQ(files_in(dir), std::set<std::string>{"kept.png"}) << "a partial file was left";
    // slurp reads the whole file: the earlier content must be untouched.
    EXPECT_EQ(slurp(kept), "an earlier picture");
    std::filesystem::remove_all(dir);
}

// Debian's FFmpeg carries libx264.
const char* const FILM_CODEC = "h264";

TEST(SimCli, FilmsAPictureAtTheStartAndEveryKSteps) {
    struct Case {
        const char* arguments;
        long frames;
        // For example, 161×121 is filmed as 162×122.
        int fps, width, height; // an odd size gets one pixel more
        // The header line plus 11 body rows per printed state.
        std::size_t states;     // lines of output, the header's included
    };
    // 20 steps, every 2: frames and states at 0, 2, …, 20, so 11 of each. 5 steps at the default
    // every 1: 6 frames at the default 30 fps. 7 steps, every 3: frames at 0, 3 and 6, but the
    // printed states also include the final step 7, so there are 4 × 11 rows.
    const Case cases[] = {
        {"--steps 20 --every 2 --fps 10 --size 160x120", 11, 10, 160, 120, 1 + 11 * 11},
        {"--steps 5 --size 161x121", 6, 30, 162, 122, 1 + 11},
        {"--steps 7 --every 3 --fps 5 --size 64x48 --view oblique --simplified", 3, 5, 64, 48,
         1 + 11 * 4},
    };
    // One folder for all cases: each case writes run.mp4 again, over the last one.
    TempDir dir;
    for (const Case& c : cases) {
        const std::string film = dir.path() + "/run.mp4";
        const SimRun r =
            run(std::string("--date 2000-01-01 ") + c.arguments + " --film " + film, true);
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.err;
        // Not a terminal: no progress line.
        EXPECT_EQ(r.err, "") << c.arguments;
        EXPECT_EQ(lines(r.out).size(), c.states) << c.arguments;
        // probe_film reads the file back as a player would and reports codec, frame count, size
        // and length.
        const FilmProbe probe = probe_film(film);
        ASSERT_TRUE(probe.readable) << c.arguments << ": " << probe.errors;
        EXPECT_EQ(probe.codec, FILM_CODEC);
        EXPECT_EQ(probe.frames, c.frames) << c.arguments;
        EXPECT_EQ(probe.width, c.width) << c.arguments;
        EXPECT_EQ(probe.height, c.height) << c.arguments;
        // The length is frames / fps, within half a frame: 11 frames at 10 fps give 1.1 s ± 0.05
        // s.
        EXPECT_NEAR(probe.seconds, double(c.frames) / c.fps, 0.5 / c.fps) << c.arguments;
    }
}

// The progress line is for a person at a terminal; a log gets none (see
// FilmsAPictureAtTheStartAndEveryKSteps).
TEST(SimCli, AFilmCountsItsFramesOnATerminal) {
    TempDir dir;
    const std::string film = dir.path() + "/terminal.mp4";
    // script(1) runs the simulator on a terminal of its own and passes on
    // what it shows.
    const std::string command = std::string("script -qec \"") + ZENORB_SIM +
                                " --date 2000-01-01 --steps 2 --size 64x48 --film " + film +
                                " >/dev/null\" /dev/null";
    std::string shown;
    // script gives the simulator a terminal. Its standard output goes to /dev/null inside that
    // terminal, so what comes through the pipe is only what standard error showed.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        shown.append(buffer, n);
    // 0 means both script and the simulator succeeded. Otherwise the shown text explains why.
    ASSERT_EQ(pclose(pipe), 0) << shown;
    // --steps 2 gives frames 1 to 3. Each progress line starts with '\r' so that it writes over
    // the one before on the same terminal line.
    EXPECT_EQ(shown, "\rzenorb-sim: frame 1 of 3\rzenorb-sim: frame 2 of 3"
                     "\rzenorb-sim: frame 3 of 3\r\n");
    // All three frames counted on the terminal are in the file.
    EXPECT_EQ(probe_film(film).frames, 3);
}

// The numbered pictures are the --png picture of each state: the last one
// is the final state's.
TEST(SimCli, FramesAreNumberedPicturesOfTheStates) {
    TempDir dir;
    const std::string frames = dir.path() + "/frames";
    const std::string png = dir.path() + "/final.png";
    // 12 steps, every 4: states 0, 4, 8 and 12, so four frames, with the view following the Earth.
    const SimRun r = run("--date 2000-01-01 --steps 12 --every 4 --size 120x90 --track Earth "
                         "--frames " +
                             frames + " --png " + png,
                         true);
    ASSERT_EQ(r.status, 0) << r.err;
    // Frame names count from 1 with six digits.
    EXPECT_EQ(files_in(frames), (std::set<std::string>{"frame-000001.png", "frame-000002.png",
                                                       "frame-000003.png", "frame-000004.png"}));
    wxInitializer toolkit;
    wxImage::AddHandler(new wxPNGHandler);
    wxImage last, first, final_state;
    ASSERT_TRUE(last.LoadFile(frames + "/frame-000004.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(first.LoadFile(frames + "/frame-000001.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(final_state.LoadFile(png, wxBITMAP_TYPE_PNG));
    ASSERT_EQ(last.GetWidth(), 120);
    ASSERT_EQ(last.GetHeight(), 90);
    // 120 × 90 pixels × 3 bytes, the RGB data wxImage holds for each picture.
    const std::size_t bytes = 120 * 90 * 3;
    // The last frame and the --png picture must be the same pixels, byte for byte.
    EXPECT_EQ(std::memcmp(last.GetData(), final_state.GetData(), bytes), 0);
    // The date in the corner moved on.
    EXPECT_NE(std::memcmp(first.GetData(), last.GetData(), bytes), 0);
}

// A film that cannot grow stops the run with a message naming the file and
// its reason, and saying how many frames the file keeps: exactly as many
// as a player finds there, and no file at all when it keeps none.
TEST(SimCli, AFilmStoppedByAFileSizeLimitSaysWhatTheFileKeeps) {
    // dash's ulimit counts blocks of 512 bytes.
    const struct {
        // ulimit blocks of 512 bytes: 2 blocks = 1 KiB, up to 200 blocks = 100 KiB.
        int blocks;
        // Whether a playable part is expected: the 1 KiB and 10 KiB limits leave no frame in the
        // file.
        bool keeps_frames;
    } cases[] = {{2, false}, {20, false}, {80, true}, {200, true}};
    for (const auto& c : cases) {
        // Labels each failure with the limit in KiB: blocks / 2, since two 512-byte blocks make
        // one KiB.
        SCOPED_TRACE(std::to_string(c.blocks / 2) + " KiB");
        TempDir dir;
        const std::string film = dir.path() + "/limited.mp4";
        // 600 steps at 320×240 give 601 frames, far more than any of the limits lets the file
        // hold.
        const SimRun r = run("--date 2000-01-01 --steps 600 --size 320x240 --fps 10 --film " + film,
                             true, "ulimit -f " + std::to_string(c.blocks) + "; ");
        EXPECT_EQ(r.status, 1);
        // The whole failure, with counts and reason, is a single line.
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("the film stops after "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("cannot write to '" + film + "': File too large"), std::string::npos)
            << r.err;
        // "after N frames": no more frames in the file than were written.
        const std::size_t after = r.err.find("after ") + 6;
        const long written = std::stol(r.err.substr(after));
        // 601 is the frame count of the full run, so the run stopped early.
        EXPECT_LT(written, 601);
        const std::string holds = "; the file holds the first ";
        const std::size_t claim = r.err.find(holds);
        // When nothing playable was written, the message says so and no file may remain.
        if (!c.keeps_frames) {
            EXPECT_NE(r.err.find("; no frame reached the file, which is removed\n"),
                      std::string::npos)
                << r.err;
            EXPECT_FALSE(std::filesystem::exists(film));
            continue;
        }
        ASSERT_NE(claim, std::string::npos) << r.err;
        // The number right after "; the file holds the first ".
        const long kept = std::stol(r.err.substr(claim + holds.size()));
        EXPECT_NE(r.err.find(" frames, a playable film\n", claim), std::string::npos) << r.err;
        const FilmProbe probe = probe_film(film);
        ASSERT_TRUE(probe.readable) << probe.errors;
        EXPECT_EQ(probe.codec, FILM_CODEC);
        EXPECT_EQ(probe.width, 320);
        // The count the message claims must be exactly what the probe finds, at least 10 and no
        // more than were written.
        EXPECT_EQ(probe.frames, kept);
        EXPECT_EQ(probe.errors, "");
        EXPECT_GE(probe.frames, 10);
        EXPECT_LE(probe.frames, written);
    }
}

// Output names are paths, whatever they start with: FFmpeg's protocols
// ("pipe:", "file:", "md5:") take none of them, and each file is made under
// the very name typed, in the folder the run starts in.
TEST(SimCli, OutputNamesArePathsNeverProtocols) {
    // The FIFO is made once and kept through every case, as a name no output may replace or write
    // through.
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    struct Case {
        const char* arguments;
        int status;
        const char* made;    // the file or folder made, by its name as typed
        const char* message; // in the error output; empty: none at all
    };
    // "jupiter:", "md5:" and "pipe:" names become files in the run's folder. "file:/dev/null" is a
    // path under a folder "file:" that does not exist, hence status 1. "file:frames" is a new
    // folder with that very name.
    const Case cases[] = {
        {"--film jupiter:io.mp4", 0, "jupiter:io.mp4", ""},
        {"--film md5:x.mp4", 0, "md5:x.mp4", ""},
        {"--film pipe:1", 0, "pipe:1", ""},
        {"--film file:fifo", 0, "file:fifo", ""},
        {"--film file:/dev/null", 1, nullptr, "'file:/dev/null' for writing: No such file"},
        {"--png pipe:1", 0, "pipe:1", ""},
        {"--png file:fifo", 0, "file:fifo", ""},
        {"--frames file:frames", 0, "file:frames/frame-000002.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Every case starts from a folder holding only the FIFO.
        for (const std::string& name : files_in(dir.path()))
            if (name != "fifo")
                std::filesystem::remove_all(dir.path() + "/" + name);
        // The cd prefix makes every relative output name land in the test's folder.
        const SimRun r = run(std::string("--steps 1 --size 32x32 ") + c.arguments, true,
                             "cd '" + dir.path() + "' && ");
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
        // Standard output holds the states and nothing else.
        EXPECT_EQ(r.out.rfind(c.status == 0 ? "step,jd,name," : "", 0), 0u);
        // "ftyp" is the box that opens an MP4 file. Its absence shows that no film bytes went to
        // standard output, as they would if "pipe:1" were taken as a protocol.
        EXPECT_EQ(r.out.find("ftyp"), std::string::npos);
        if (c.made) {
            // The output is a regular file under the name typed, for example a file named
            // "pipe:1".
            EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "/" + c.made));
        }
        // Two pictures, the start's and the step's.
        if (c.made && std::string(c.arguments).rfind("--film", 0) == 0) {
            // --steps 1 gives the start's picture and the step's.
            EXPECT_EQ(probe_film(dir.path() + "/" + c.made).frames, 2);
        }
        // "file:fifo" made a file of its own; the FIFO beside it is unchanged.
        EXPECT_TRUE(std::filesystem::is_fifo(dir.path() + "/fifo"));
    }
}

// Two outputs on one file would replace one another: whatever names they
// reach it by (relative, through a link, a hard link, a frame's name in the
// --frames folder), that is a usage error naming both, and nothing is run.
TEST(SimCli, OutputsOnOneFileAreAUsageErrorNamingBoth) {
    TempDir dir;
    // sub lets a case reach a name through "..", and fdir is the --frames folder.
    std::filesystem::create_directories(dir.path() + "/sub");
    std::filesystem::create_directories(dir.path() + "/fdir");
    // link.out is a symbolic link to same.out, which does not exist yet. hard2.out is a second
    // name for hard.out's file, whose text "kept" shows it was never written.
    std::filesystem::create_symlink("same.out", dir.path() + "/link.out");
    dir.write("hard.out", "kept");
    std::filesystem::create_hard_link(dir.path() + "/hard.out", dir.path() + "/hard2.out");
    // The folder's names before any case, compared after every refused run.
    const std::set<std::string> before = files_in(dir.path());
    SbdbAddress nobody("http://127.0.0.1:1/sbdb.api"); // no look-up is made
    struct Case {
        std::string arguments;
        std::string says; // empty: the outputs are apart and the run goes
    };
    // In the frame cases, 3 steps give frames 1 to 4 (states 0 to 3), so frame-000001 and
    // frame-000004 clash with --png. frame-000005.png is beyond the last frame and frame-4.png is
    // no frame's name, so neither clashes, nor does sub/same.out.
    const Case cases[] = {
        {"--film same.out --png same.out --approaches same.out",
         "--film 'same.out' and --png 'same.out' name the same file"},
        {"--png same.out --approaches ./sub/../same.out",
         "--png 'same.out' and --approaches './sub/../same.out' name the same file"},
        {"--png link.out --approaches same.out",
         "--png 'link.out' and --approaches 'same.out' name the same file"},
        {"--png hard.out --approaches hard2.out",
         "--png 'hard.out' and --approaches 'hard2.out' name the same file"},
        {"--lookup Ceres --save same.out --film " + dir.path() + "/same.out",
         "--film '" + dir.path() + "/same.out' and --save 'same.out' name the same file"},
        {"--frames fdir --png fdir/frame-000001.png",
         "--png 'fdir/frame-000001.png' and --frames 'fdir' name the same file (frame 1)"},
        {"--frames fdir --png " + dir.path() + "/sub/../fdir/./frame-000004.png",
         "and --frames 'fdir' name the same file (frame 4)"},
        {"--frames sub/../fdir --approaches fdir",
         "--approaches 'fdir' and --frames 'sub/../fdir' name the same file"},
        {"--png same.out > same.out", "--png 'same.out' and standard output name the same file"},
        {"--frames fdir --png fdir/frame-000005.png", ""},
        {"--frames fdir --png fdir/frame-4.png", ""},
        {"--png same.out --approaches sub/same.out", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const SimRun r =
            run("--steps 3 --size 32x32 " + c.arguments, true, "cd '" + dir.path() + "' && ");
        // A run that goes ahead writes files; they are removed, along with sub/same.out and any
        // frames in fdir, so the next case sees the starting folder.
        if (c.says.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            for (const std::string& name : files_in(dir.path()))
                if (!before.count(name))
                    std::filesystem::remove_all(dir.path() + "/" + name);
            std::filesystem::remove_all(dir.path() + "/sub/same.out");
            for (int k = 1; k <= 5; ++k)
                std::filesystem::remove(dir.path() + "/fdir/" + frame_file_name(k));
            continue;
        }
        // Status 2: a usage error, found before anything runs.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_TRUE(r.out.empty());
        // With "> same.out" the shell makes same.out before the simulator starts, so it is removed
        // before comparing with `before`.
        std::filesystem::remove(dir.path() + "/same.out"); // the shell's, for standard output
        EXPECT_EQ(files_in(dir.path()), before);
        // No frame was written, so nothing was run.
        EXPECT_TRUE(files_in(dir.path() + "/fdir").empty());
        // The file behind both hard links still holds its text.
        EXPECT_EQ(slurp(dir.path() + "/hard.out"), "kept");
    }
}

TEST(SimCli, BadInputIsOneMessageAndAnExitStatusWithoutOutput) {
    struct Case {
        const char* arguments;
        int status;
        const char* culprit;
    };
    // Status 2 marks a usage error found in the arguments. Status 1 marks a run that started and
    // met a file, folder or name it cannot use. culprit is text the single message must contain,
    // usually the option with its value in quotes; 2001-02-29 fails because 2001 is not a leap
    // year.
    const Case cases[] = {
        {"--frobnicate", 2, "--frobnicate"},
        {"--step 0", 2, "--step '0'"},
        {"--step 31", 2, "--step '31'"},
        {"--steps -3", 2, "--steps '-3'"},
        {"--steps 1e3", 2, "--steps '1e3'"},
        {"--date 2001-02-29", 2, "2001-02-29"},
        // A sign belongs before the year only.
        {"--date 2000-+1-01", 2, "2000-+1-01"},
        {"--date 2000--1-01", 2, "2000--1-01"},
        {"--date 2000-01-+1", 2, "2000-01-+1"},
        {"--date +2000-01-01", 2, "+2000-01-01"},
        {"--date 2000-1-01", 2, "2000-1-01"},
        {"--date ' 2000-01-01'", 2, " 2000-01-01"},
        {"--jd nan", 2, "--jd 'nan'"},
        {"--until 2000-01-02T25:00", 2, "--until '2000-01-02T25:00'"},
        {"--until 2000-01-02T1:00", 2, "--until '2000-01-02T1:00'"},
        {"--until 2000-01-02T10:00:00Z", 2, "--until '2000-01-02T10:00:00Z'"},
        {"--until 2000-01-02 --steps 3", 2, "--until and --steps"},
        {"--jd", 2, "--jd"},
        {"--format xml", 2, "xml"},
        {"--watch 0", 2, "--watch '0'"},
        {"--watch 11", 2, "--watch '11'"},
        {"--watch far", 2, "--watch 'far'"},
        {"--approaches ''", 2, "--approaches ''"},
        {"--add Ceres", 2, "--catalogue"},
        {"--catalogue ''", 2, "--catalogue ''"},
        {"--png ''", 2, "--png ''"},
        {"--elements ''", 2, "--elements ''"},
        {"--film ''", 2, "--film ''"},
        {"--film", 2, "--film needs a value"},
        {"--frames ''", 2, "--frames ''"},
        {"--film f.mp4 --fps 0", 2, "--fps '0'"},
        {"--film f.mp4 --fps 241", 2, "--fps '241'"},
        {"--film f.mp4 --fps 2.5", 2, "--fps '2.5'"},
        {"--film f.mp4 --fps", 2, "--fps needs a value"},
        {"--fps 25", 2, "--fps needs --film"},
        {"--film f.mp4 --every 0", 2, "--every '0'"},
        {"--film /nonexistent/zenorb/f.mp4", 1, "'/nonexistent/zenorb/f.mp4' for writing"},
        {"--film /dev/full", 1, "'/dev/full': it is a device"},
        {"--frames /proc/zenorb", 1, "cannot make the folder '/proc/zenorb'"},
        {"--film f.mp4 --track Vulcan", 1, "'Vulcan'"},
        {"--elements mine.xml", 1, "the element file 'mine.xml': No such file or directory"},
        {"--catalogue /nonexistent/zenorb", 1, "/nonexistent/zenorb"},
        {"--catalogue " ZENORB_TEST_DATA "/catalogue --add Vulcan", 1, "'Vulcan'"},
    };
    for (const Case& c : cases) {
        const SimRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        // A failing run prints nothing on standard output, not even the header.
        EXPECT_TRUE(r.out.empty()) << c.arguments;
        EXPECT_NE(r.err.find(c.culprit), std::string::npos) << c.arguments << ": " << r.err;
        // Exactly one line: the message names the culprit and nothing else is said.
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    }
}

// The critical list's line of 2012 DA14 under another name.
std::string da14_line(const std::string& name) {
    // Finds the line that opens with "367943 2012 DA14" and keeps it from its first '|' on, with
    // `name` in front. Returns an empty string when the file cannot be opened or holds no such
    // line.
    std::ifstream in(std::string(ZENORB_TEST_DATA) + "/mpc/Soft06CritList-2014-05-23.txt");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("367943 2012 DA14", 0) == 0)
            return name + line.substr(line.find('|'));
    return std::string();
}

// The fields of a CSV line as RFC 4180 reads them.
std::vector<std::string> csv_fields(const std::string& line) {
    // Starts with one empty field, so "" gives {""} and "a," gives {"a", ""}, unlike fields.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        // Inside quotes a doubled quote stands for one: `a,"b,""c"""` gives "a" and `b,"c"`.
        if (quoted && c == '"' && k + 1 < line.size() && line[k + 1] == '"')
            out.back() += line[++k];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST(SimCli, ApproachesFileListsThePassesInTimeOrder) {
    auto number = [](const std::string& text) {
        double v = 0;
        EXPECT_TRUE(parse_double(text, v)) << text;
        return v;
    };
    TempDir dir;
    // The 2014 elements taken back to the day before the pass of 2013
    // February 15 still bring the asteroid by the Earth.
    const std::string line = da14_line("2012 DA14, \"again\"");
    ASSERT_FALSE(line.empty());
    // The folder holds only this file, so the object comes from it alone.
    dir.write("zenorb_critical.txt", line + "\n");
    const std::string file = dir.path() + "/passes.csv";
    // 12 steps of 0.26 days from 2013-02-14 cover 3.12 days, which spans the pass on February 15.
    const std::string common = "--date 2013-02-14 --steps 12 --catalogue " + dir.path() +
                               " --add '2012 DA14, \"again\"' --approaches " + file;
    const SimRun r = run(common);
    ASSERT_EQ(r.status, 0) << r.err;
    // The program's own mode: the file holds the passes only, a note on
    // standard error says they are rough.
    EXPECT_EQ(lines(r.err), std::vector<std::string>{
                                "zenorb-sim: note: the program's own mode finds its close "
                                "approaches roughly; --accurate (the window's \"High accuracy\") "
                                "predicts them"});
    // The file starts with its header; at least one pass row must follow.
    const auto rows = lines(slurp(file));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "object,with,jd,utc,distance_km,distance_au,speed_km_s");
    double last_jd = 0, earth_au = 0;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        // csv_fields, not fields: the quoted name holds a comma.
        const auto f = csv_fields(rows[k]);
        ASSERT_EQ(f.size(), 7u) << rows[k];
        // The spaces in the name became underscores; the comma and quotes survive only because the
        // field is quoted.
        EXPECT_EQ(f[0], "2012_DA14,_\"again\"");
        const double jd = number(f[2]), km = number(f[4]), au = number(f[5]);
        EXPECT_GE(jd, last_jd) << "time order";
        last_jd = jd;
        // Kilometres and AU must agree at 1.49598e8 km per AU, within 1 km.
        EXPECT_NEAR(km, au * 1.49598e8, 1.0) << rows[k];
        // 20 characters, the length of a form such as 2013-02-15T12:00:00Z.
        EXPECT_EQ(f[3].size(), 20u) << f[3];
        // Only the Earth row is checked in detail: the pass day, under 0.05 AU and faster than 5
        // km/s.
        if (f[1] == "Earth") {
            EXPECT_EQ(f[3].substr(0, 11), "2013-02-15T");
            EXPECT_LT(au, 0.05);
            EXPECT_GT(number(f[6]), 5.0) << "km/s";
            earth_au = au;
        }
    }
    ASSERT_GT(earth_au, 0) << "no pass of the Earth";

    // One radius for all: a pass outside it is not listed.
    const SimRun narrow = run(common + " --watch " + std::to_string(earth_au / 2));
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    for (const std::string& row : lines(slurp(file)))
        EXPECT_EQ(row.find(",Earth,"), std::string::npos) << row;
}

// Apophis from JPL's osculating elements of 2021 January 1 (Horizons,
// solution JPL#218, heliocentric ecliptic of J2000.0) to its pass of 2029:
// JPL gives the least distance at 2029-04-13 21:46 TDB, some 69 s ahead of
// UTC. Eight years on, the high-accuracy mode must place it within the
// hour; the distance, which depends on everything the simulation leaves
// out (other asteroids' pulls, relativity, the Earth's figure, the
// asteroid's thermal push), only well inside the Moon's.
// JPL: 2029-04-13 21:46 TDB (21:44:51 UTC), about 38,000 km from the Earth's
// centre. Started at the elements' epoch, and added eight years later (the
// body carried there from its epoch in the ephemeris' field), the pass
// comes within a minute and 1,000 km of it.
TEST(SimCli, AccurateModeFindsApophisIn2029WithinAMinuteOfJpl) {
    // The Apophis line is the only catalogue line, written in the catalogue's pipe-separated form.
    TempDir dir;
    dir.write("zenorb_critical.txt",
              "99942 Apophis|2021 01 01.000|0.1915216892529348|0.9225071817339578|"
              "3.336751319526047|204.0389271089114|126.6520518833791|2000|127.3225632500591|"
              "19.09|0.24|0\n");
    // 2021-01-01 to 2029-04-14 is 3025 days, and 3025 / 0.26 ≈ 11634.6, so 11635 steps. The 13
    // days from 2029-04-01 are exactly 50 steps.
    const struct {
        const char* start;
        int steps; // to 2029-04-14 00:00 in steps of 0.26 days
    } cases[] = {{"2021-01-01", 11635}, {"2029-04-01", 50}};
    // 2462240.5 is the JD of 2029-04-14 00:00. Taking off 2 h 15 min 9.2 s (8109.2 s) gives
    // 21:44:50.8 UTC on the day before, the time the comment above gives.
    const double jpl_utc = 2462240.5 - (2 * 3600 + 15 * 60 + 9.2) / 86400.0;
    for (const auto& c : cases) {
        const std::string file = dir.path() + "/passes.csv";
        const SimRun r = run(std::string("--accurate --date ") + c.start + " --steps " +
                             std::to_string(c.steps) + " --catalogue " + dir.path() +
                             " --add '99942 Apophis' --approaches " + file);
        ASSERT_EQ(r.status, 0) << r.err;
        // The accurate mode adds no note on standard error, unlike the program's own mode in the
        // test above.
        EXPECT_EQ(r.err, "") << "no note on the high-accuracy mode's passes";
        const auto rows = lines(slurp(file));
        std::vector<std::string> earth;
        // Keeps the last Earth row in the file.
        for (std::size_t k = 1; k < rows.size(); ++k)
            if (csv_fields(rows[k])[1] == "Earth")
                earth = csv_fields(rows[k]);
        ASSERT_EQ(earth.size(), 7u) << c.start << "\n" << slurp(file);
        double jd = 0, km = 0;
        ASSERT_TRUE(parse_double(earth[2], jd));
        ASSERT_TRUE(parse_double(earth[4], km));
        // (jd − jpl_utc) × 86400 is the miss in seconds, which must be within 60.
        EXPECT_NEAR((jd - jpl_utc) * 86400, 0, 60) << c.start << ": " << earth[3];
        EXPECT_NEAR(km, 38000, 1000) << c.start;
    }
}

// A file that cannot be replaced is a message naming it and status 1 (the
// atomic writer's own tests show that a failed write leaves no part).
TEST(SimCli, AnApproachesFileThatCannotBeWrittenIsNamed) {
    TempDir dir;
    struct Case {
        std::string target, reason;
    };
    // /proc/version exists, but its folder takes no new file. /dev/full is a device. The TempDir
    // itself is a directory.
    const Case cases[] = {
        {"/proc/version", "no new file can be made in its folder"},
        {"/dev/full", "it is a device, not a regular file"},
        {dir.path(), "it is a directory, not a regular file"},
    };
    for (const Case& c : cases) {
        // Two steps are enough: the failure comes from the file, whatever passes are found.
        const SimRun r = run("--date 2000-01-01 --steps 2 --approaches " + c.target);
        EXPECT_EQ(r.status, 1) << c.target;
        EXPECT_NE(r.err.find("cannot write the approaches file '" + c.target + "': " + c.reason),
                  std::string::npos)
            << r.err;
    }
    // No case left anything in the folder, not even inside the directory given as the target.
    EXPECT_TRUE(files_in(dir.path()).empty());
}

// A catalogue file of a hostile catalogue folder.
struct CatalogueFile {
    // Content writes `content` as the file's text. Directory and Fifo make that kind of entry and
    // ignore `content`. Link makes a symbolic link whose target is `content`.
    enum class Make { Content, Directory, Fifo, Link }; // Link: to `content`
    const char* name;
    std::string content;
    Make make = Make::Content;
};

// An ASSERT here returns from make_files only; the test goes on and fails later on the missing
// file.
void make_files(const TempDir& dir, const std::vector<CatalogueFile>& files) {
    for (const CatalogueFile& f : files) {
        const std::filesystem::path path = std::filesystem::path(dir.path()) / f.name;
        switch (f.make) {
        case CatalogueFile::Make::Content:
            dir.write(f.name, f.content);
            break;
        case CatalogueFile::Make::Directory:
            std::filesystem::create_directory(path);
            break;
        case CatalogueFile::Make::Fifo:
            // A FIFO that nobody writes to would block a reader that opens it.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case CatalogueFile::Make::Link:
            std::filesystem::create_symlink(f.content, path);
            break;
        }
    }
}

// A catalogue line in the pipe-separated form of the critical list, with `a` as the field a case
// can make absurd, for example 1e300.
std::string asteroid_line(const std::string& name, const std::string& a = "2.5") {
    return name + "|2014 05 23.000|0.5|" + a + "|20|160|340|2000|81|18|0.15|0";
}

TEST(SimCli, HostileCataloguesAndNamesGiveAMessageAndStatusOne) {
    using Make = CatalogueFile::Make;
    const char* COMETS = "zenorb_comets.txt";
    const char* BRIGHT = "zenorb_bright.txt";
    const char* CRITICAL = "zenorb_critical.txt";
    const std::string good = asteroid_line("Good") + "\n";
    struct Case {
        const char* what;
        std::vector<CatalogueFile> files;
        std::string arguments; // after --catalogue DIR
        int status;
        std::vector<std::string> messages; // each found in the error output
        const char* printed;               // a body among the printed states, or none
    };
    // Each case is the folder's files, the arguments after --catalogue DIR, the expected status,
    // parts of the messages, and a body expected among the printed rows. An unreadable file is a
    // warning while another file still holds the named object, and status 1 when none is readable.
    // 2147483647 is the largest 32-bit int.
    const Case cases[] = {
        {"a directory as the only file",
         {{COMETS, "", Make::Directory}},
         "",
         1,
         {"zenorb_comets.txt': it is a directory", "no catalogue file"},
         nullptr},
        {"a directory among readable files",
         {{COMETS, "", Make::Directory}, {CRITICAL, good}},
         "--add Good",
         0,
         {"warning: cannot read the catalogue file", "zenorb_comets.txt': it is a directory"},
         "Good"},
        {"a FIFO", {{COMETS, "", Make::Fifo}}, "", 1, {"is not a regular file"}, nullptr},
        {"a link to /dev/zero among readable files",
         {{BRIGHT, "/dev/zero", Make::Link}, {CRITICAL, good}},
         "--add Good",
         0,
         {"zenorb_bright.txt': it is not a regular file"},
         "Good"},
        {"a read error among readable files",
         {{BRIGHT, "/proc/self/mem", Make::Link}, {CRITICAL, good}},
         "--add Good",
         0,
         {"zenorb_bright.txt': Input/output error; its objects are left out"},
         "Good"},
        {"a of 1e300",
         {{CRITICAL, asteroid_line("T", "1e300") + "\n"}},
         "--add T --steps 4",
         1,
         {"no object named 'T' among the usable lines"},
         nullptr},
        {"a comet with q = 1e300",
         {{COMETS, "T|2000|20071107.5|1e300|0.5|10|20|30|1|2\n"}},
         "--add T --steps 4",
         1,
         {"no object named 'T'"},
         nullptr},
        {"a year that overflows an int",
         {{CRITICAL, "T|2147483647 05 23.000|0.5|2.5|20|160|340|2000|81|18|0.15|0\n"}},
         "--add T",
         1,
         {"no object named 'T'"},
         nullptr},
        {"the asteroid list saved as the comet file",
         {{COMETS, asteroid_line("1915 1953 EA") + "\n"}},
         "--add '1915 1953 EA'",
         1,
         {"no object named '1915 1953 EA'"},
         nullptr},
        {"two objects on the same point",
         {{CRITICAL, asteroid_line("A") + "\n" + asteroid_line("B") + "\n"}},
         "--add A --add B --steps 2",
         1,
         {"cannot add 'B': it would start within a metre of 'A'"},
         nullptr},
        {"an empty name",
         {{CRITICAL, asteroid_line("   ") + "\n" + good}},
         "--add ''",
         1,
         {"--add '': an object name cannot be blank"},
         nullptr},
        {"a blank name",
         {{CRITICAL, asteroid_line("   ") + "\n" + good}},
         "--add '   '",
         1,
         {"--add '   ': an object name cannot be blank"},
         nullptr},
        {"a catalogue object named like a built-in body",
         {{CRITICAL, asteroid_line("Sun") + "\n"}},
         "--add Sun",
         1,
         {"cannot add 'Sun': a body of that name is already in the system"},
         nullptr},
        {"the same object twice",
         {{CRITICAL, good}},
         "--add Good --add Good",
         1,
         {"cannot add 'Good': a body of that name is already in the system"},
         nullptr},
        {"lone CR line ends",
         {{CRITICAL, asteroid_line("First") + "\r" + asteroid_line("Third") + "\r"}},
         "--add Third",
         0,
         {},
         "Third"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        make_files(dir, c.files);
        // Every case starts on 2014-05-23, the date the test lines carry, in a fresh folder.
        const SimRun r = run("--date 2014-05-23 --catalogue " + dir.path() + " " + c.arguments);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        for (const std::string& message : c.messages)
            EXPECT_NE(r.err.find(message), std::string::npos) << c.what << ": " << r.err;
        // One message says why a run failed; warnings may come before it.
        if (c.status != 0) {
            // Counts the lines that are not warnings: a failed run must give exactly one.
            std::size_t errors = 0;
            for (const std::string& line : lines(r.err))
                errors += line.find("warning:") == std::string::npos ? 1 : 0;
            EXPECT_EQ(errors, 1u) << c.what << ": " << r.err;
        }
        // A failed run prints no state, at most the header.
        const auto rows = lines(r.out);
        if (c.printed) {
            // 11 built-in bodies and the one object added.
            ASSERT_EQ(rows.size(), 1u + 12) << c.what;
            bool found = false;
            for (std::size_t k = 1; k < rows.size(); ++k)
                found = found || fields(rows[k])[2] == c.printed;
            EXPECT_TRUE(found) << c.what;
        } else {
            // At most the header line: no state of a failed run is printed.
            EXPECT_LE(rows.size(), 1u) << c.what << ": " << r.out;
        }
    }
}

// An element file as a user may have written it by hand.
std::string element_file(const std::string& type, const std::string& name, const std::string& a,
                         const std::string& e, const std::string& root = "OrbitalElements") {
    // An element file with a fixed mass of 2.59e20 kg and fixed i, w, omega, Tp, epoch and M. A
    // case chooses the type, name, a and e, and may give a wrong root element.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + ">\n  <" + type + " name=\"" +
           name + "\">\n    <Physical mass=\"2.59e20\"/>\n    <Orbit a=\"" + a + "\" e=\"" + e +
           "\" i=\"7.14\" w=\"151.2\" omega=\"103.85\" Tp=\"2457883.0\" epoch=\"2458600.5\" "
           "M=\"20.86\"/>\n  </" +
           type + ">\n</" + root + ">\n";
}

TEST(SimCli, AddsTheObjectsOfElementFilesAtTheStartDate) {
    TempDir dir;
    dir.write("Asteroid_Vesta.xml", element_file("Asteroid", "Vesta", "2.3614", "0.0887"));
    // The name has spaces around it, to see how the printed name is cleaned.
    dir.write("Comet_Halley.xml", element_file("Comet", " 1P/Halley ", "17.83", "0.967"));
    // The start date equals the files' epoch, 2458600.5.
    const SimRun r = run("--jd 2458600.5 --elements " + dir.path() + "/Asteroid_Vesta.xml" +
                         " --elements " + dir.path() + "/Comet_Halley.xml");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 1u + 13);
    std::vector<std::string> names;
    for (std::size_t k = 1; k < rows.size(); ++k)
        names.push_back(fields(rows[k])[2]);
    EXPECT_EQ(names[0], "1P_Halley") << "the name as the page cleans it";
    const auto vesta = std::find(names.begin(), names.end(), "Vesta");
    ASSERT_NE(vesta, names.end());
    // Where its elements put it at the start date (the momentum correction
    // changes velocities only).
    const auto f = fields(rows[1 + (vesta - names.begin())]);
    // elements_position, given the same a, e, i, w, omega, Tp and date as the file.
    const vec3d expected =
        elements_position(2.3614, 0.0887, 7.14, 151.2, 103.85, 2457883.0, 2458600.5);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(parse_double(f[3], x) && parse_double(f[4], y) && parse_double(f[5], z));
    // Exact equality: the printed text must parse back to the very double that was computed, so
    // printing keeps full precision.
    EXPECT_EQ(x, expected.x);
    EXPECT_EQ(y, expected.y);
    EXPECT_EQ(z, expected.z);
}

TEST(SimCli, LooksObjectsUpAndAddsThemAtTheStartDate) {
    // A local server loaded with the stored database answers.
    LoopbackServer server;
    serve_sbdb_answers(server);
    // Points the look-ups at the loopback server for as long as `address` lives.
    SbdbAddress address(server.url("/sbdb.api"));
    TempDir dir;
    const std::string saved = dir.path() + "/ceres.xml";
    // Two look-ups with --save is a usage error: only one object's file can be written.
    const SimRun r = run("--jd 2460600.5 --lookup Ceres --lookup 1P --save " + saved);
    EXPECT_EQ(r.status, 2) << "--save writes the file of one object";
    EXPECT_NE(r.err.find("exactly one --lookup"), std::string::npos) << r.err;

    const SimRun both = run("--jd 2460600.5 --lookup Ceres --lookup 1P");
    ASSERT_EQ(both.status, 0) << both.err;
    const auto rows = lines(both.out);
    // 11 built-in bodies, Ceres and 1P.
    ASSERT_EQ(rows.size(), 1u + 13);
    std::vector<std::string> names;
    for (std::size_t k = 1; k < rows.size(); ++k)
        names.push_back(fields(rows[k])[2]);
    EXPECT_EQ(names[0], "1P_Halley") << "the name as the page cleans it";
    // The full name with its spaces turned into underscores.
    const auto ceres = std::find(names.begin(), names.end(), "1_Ceres_(A801_AA)");
    ASSERT_NE(ceres, names.end());
    // Where the database's elements put it at the start date, its epoch.
    const auto f = fields(rows[1 + (ceres - names.begin())]);
    const vec3d expected =
        elements_position(2.76604, 0.0789125, 10.5868, 73.4240, 80.2549, 2460053.1, 2460600.5);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(parse_double(f[3], x) && parse_double(f[4], y) && parse_double(f[5], z));
    EXPECT_NEAR(x, expected.x, 1.0);
    EXPECT_NEAR(y, expected.y, 1.0);
    EXPECT_NEAR(z, expected.z, 1.0);

    // With one look-up, --save writes an element file, which is read back with the element-file
    // reader.
    const SimRun one = run("--jd 2460600.5 --lookup Ceres --save " + saved);
    ASSERT_EQ(one.status, 0) << one.err;
    std::string reason;
    const std::unique_ptr<nbOrbitalElements> set = LoadElementsFileAt(saved, reason);
    ASSERT_NE(set, nullptr) << reason;
    EXPECT_EQ(set->type_name(), "Asteroid");
    EXPECT_EQ(set->name(), "1_Ceres_(A801_AA)");
    EXPECT_DOUBLE_EQ(set->a(), 2.76604);
    EXPECT_DOUBLE_EQ(set->mean_anomaly(), 145.84);
    EXPECT_NEAR(set->mass(), 9.38534e20, 0.00001e20);
    // The saved set is given at the start date, not at the elements' own epoch.
    EXPECT_EQ(set->epoch(), 2460600.5);

    // The same elements under another name: the look-up would start on it.
    std::ifstream in(saved);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("1_Ceres_(A801_AA)");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of "1_Ceres_(A801_AA)". Renaming the file to Twin leaves the same elements
    // under another name.
    dir.write("twin.xml", text.replace(at, 17, "Twin"));
    // Twin is added first; Ceres, looked up next, would start within a metre of it and is refused.
    const SimRun twin = run("--jd 2460600.5 --elements " + dir.path() + "/twin.xml --lookup Ceres");
    EXPECT_EQ(twin.status, 1);
    EXPECT_NE(twin.err.find("it would start within a metre of 'Twin'"), std::string::npos)
        << twin.err;
}

// --save writes the element file the page would, or none: a name or value
// the reader would refuse is a message and status 1, never a file that
// cannot be read back.
TEST(SimCli, ALookedUpObjectIsSavedOnlyAsAFileItsReaderTakes) {
    // The asserts make sure both strings that with() replaces are present, since with() uses find
    // without checking.
    const std::string ceres = sbdb_answer("ceres.json");
    ASSERT_NE(ceres.find("\"1 Ceres (A801 AA)\""), std::string::npos);
    ASSERT_NE(ceres.find("\"0.0789125\""), std::string::npos);
    // Copies the stored answer and replaces the first occurrence of `from` with `to`.
    auto with = [&ceres](const std::string& from, const std::string& to) {
        std::string answer = ceres;
        return answer.replace(answer.find(from), from.size(), to);
    };
    struct Case {
        const char* query;
        std::string answer;
        const char* says;
        bool save_only; // without --save the object joins
    };
    const Case cases[] = {
        {"ctl", with("1 Ceres (A801 AA)", "Ve\\u0001sta"),
         "characters an XML file cannot hold (the first: U+0001)", true},
        {"nul", with("1 Ceres (A801 AA)", "Ve\\u0000sta"),
         "characters an XML file cannot hold (the first: U+0000)", true},
        {"fffe", with("1 Ceres (A801 AA)", "Ve\\ufffesta"),
         "characters an XML file cannot hold (the first: U+FFFE)", true},
        {"esc", with("1 Ceres (A801 AA)", "\\u001b]0;owned\\u0007"),
         "characters an XML file cannot hold (the first: U+001B)", true},
        {"long", with("1 Ceres (A801 AA)", std::string(100000, 'n')),
         "more than the 65536 an element file may have", true},
        {"tiny", with("\"0.0789125\"", "\"4e-320\""),
         "its elements, as the page shows them (16 decimals), are ones the simulation cannot use",
         false},
    };
    LoopbackServer server;
    // Each case's query is answered with its changed JSON at the target sbdb_target builds.
    for (const Case& c : cases)
        server.on(sbdb_target(c.query),
                  LoopbackServer::reply(200, c.answer, "Content-Type: application/json\r\n"));
    SbdbAddress address(server.url("/sbdb.api"));
    TempDir dir;
    const std::string saved = dir.path() + "/saved.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const SimRun r =
            run("--jd 2460600.5 --lookup " + std::string(c.query) + " --save " + saved);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.save_only) {
            EXPECT_NE(r.err.find("cannot write the element file '" + saved + "': "),
                      std::string::npos)
                << r.err;
        }
        // No file under the saved name, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(saved));
        // Without --save only the set the page would refuse is refused.
        const SimRun unsaved = run("--jd 2460600.5 --lookup " + std::string(c.query));
        // Without --save only the 4e-320 case still fails, with status 1.
        EXPECT_EQ(unsaved.status, c.save_only ? 0 : 1) << unsaved.err;
    }
    EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST(SimCli, LookUpsThatFindNothingUsableSayWhyWithStatusOne) {
    LoopbackServer server;
    serve_sbdb_answers(server);
    SbdbAddress address(server.url("/sbdb.api"));
    // "'Oumuamua" is quoted for the shell. A blank name and --save without --lookup are usage
    // errors (status 2); the rest fail at run time (status 1).
    const struct {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--lookup nothing", 1, "no such object in the small-body database"},
        {"--lookup \"'Oumuamua\"", 1, "open orbit (e = 1.201130)"},
        {"--lookup broken", 1, "cannot look it up: the answer is not the database's"},
        {"--lookup halley", 1, "matches several objects:\n  1P  1P/Halley\n  2688  2688 Halley"},
        {"--lookup Ceres --lookup Ceres", 1, "already in the system"},
        {"--lookup Ceres --save /nonexistent/zenorb/ceres.xml", 1, "/nonexistent/zenorb/ceres.xml"},
        {"--lookup ' '", 2, "expected a name or designation"},
        {"--save ceres.xml", 2, "exactly one --lookup"},
    };
    for (const auto& c : cases) {
        const SimRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_TRUE(r.out.empty()) << c.arguments;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << ": " << r.err;
    }
    // Port 1 on loopback, where no server of the test listens, so the connection is refused.
    SbdbAddress nobody("http://127.0.0.1:1/sbdb.api");
    const SimRun refused = run("--lookup Ceres");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot look it up: could not connect"), std::string::npos)
        << refused.err;
}

// Whether text holds anything a terminal would act on: a control
// character but the line feed, C0, DEL or C1 (as a UTF-8 character or a
// lone byte).
bool acts_on_a_terminal(const std::string& text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        // C0 controls other than the line feed, and DEL (0x7F).
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            return true;
        // A C1 control encoded as UTF-8: 0xC2 followed by 0x80–0x9F, for example "\xC2\x9B" for
        // U+009B.
        if (byte == 0xC2 && k + 1 < text.size() &&
            static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[k + 1]) <= 0x9F)
            return true;
        // A byte in 0x80–0x9F counts as lone when it starts the text or the byte before it is
        // below 0xC0.
        if (byte >= 0x80 && byte <= 0x9F &&
            (k == 0 || static_cast<unsigned char>(text[k - 1]) < 0xC0))
            return true; // a lone C1 byte, not within a character
    }
    return false;
}

// Names and reasons from a server, a file or the command line reach the
// terminal with their control characters escaped, in every kind of message.
TEST(SimCli, StandardErrorShowsControlCharactersEscaped) {
    const std::string payload = "\x1b]0;owned\x07\x1b[2J";
    const std::string escaped = "\\x1b]0;owned\\x07\\x1b[2J";
    const std::string json_payload = "\\u001b]0;owned\\u0007\\u001b[2J";
    LoopbackServer server;
    const auto answer = [](const std::string& json) {
        return LoopbackServer::reply(200, json, "Content-Type: application/json\r\n");
    };
    // Each target puts the payload in a different part of an answer: the database's message, a
    // candidate list, an object's full name.
    server.on(sbdb_target("message"), answer("{\"message\":\"" + json_payload + "\"}"));
    server.on(sbdb_target("several"),
              answer("{\"code\":\"300\",\"list\":[{\"pdes\":\"1P" + json_payload +
                     "\",\"name\":\"Halley\\u009b2J\"},{\"pdes\":\"2P\",\"name\":\"Encke\"}]}"));
    server.on(
        sbdb_target("open"),
        answer("{\"object\":{\"fullname\":\"Oumuamua" + json_payload +
               "\",\"kind\":\"au\"},\"orbit\":{\"epoch\":\"2458080.5\",\"elements\":["
               "{\"name\":\"e\",\"value\":\"1.2\"},{\"name\":\"a\",\"value\":\"-1.27\"},"
               "{\"name\":\"i\",\"value\":\"122\"},{\"name\":\"om\",\"value\":\"24\"},"
               "{\"name\":\"w\",\"value\":\"241\"},{\"name\":\"tp\",\"value\":\"2458006\"}]}}"));
    SbdbAddress address(server.url("/sbdb.api"));
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/catalogue");
    // The C/X line holds the payload in its name and is left out, as the catalogue case expects;
    // the Halley line keeps the run at status 0.
    dir.write("catalogue/zenorb_comets.txt",
              "1P/Halley            |2000|19860209.4589|0.585978|0.967143|111.8657| 58.8601|"
              "162.2422\n"
              "C/X" +
                  payload + "|2000|20001208.5|0.004000|0.999900|  1.0000|  2.0000|  3.0000\n");
    struct Case {
        std::string arguments;
        int status;
        std::string shown; // in the error output as it is shown
    };
    // The film path puts the payload in a folder name and the lone byte 0x9B in the file name,
    // shown as \x9b.
    const Case cases[] = {
        {"--lookup message", 1, "the database says: " + escaped},
        {"--lookup several", 1,
         "matches several objects:\n  1P" + escaped + "  Halley\\u009b2J\n  2P  Encke\n"},
        {"--lookup open", 1, "Oumuamua" + escaped + " is on an open orbit"},
        {"--catalogue " + dir.path() + "/catalogue", 0, "left out; the first, C/X" + escaped},
        {"--elements '" + dir.path() + "/" + payload + ".xml'", 1,
         "the element file '" + dir.path() + "/" + escaped + ".xml'"},
        {"--film '" + dir.path() + "/" + payload + "/\x9b.mp4'", 1,
         dir.path() + "/" + escaped + "/\\x9b.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const SimRun r = run("--date 2000-01-01 " + c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        // Whatever the case, nothing on standard error may be a control character.
        EXPECT_FALSE(acts_on_a_terminal(r.err)) << r.err;
    }
}

// A name from the command line is the file's bytes, whatever the locale:
// "lat\xE9.xml" (Latin-1) is not "lat\xC3\xA9.xml" (the same letters in UTF-8).
TEST(SimCli, FileNamesAreTakenAsTheirBytes) {
    TempDir dir;
    const std::string latin1 = "lat\xE9";
    const std::string utf8 = "lat\xC3\xA9";
    // Two element files whose names look alike but differ in bytes, holding objects named Latin
    // and Unicode.
    dir.write(latin1 + ".xml", element_file("Asteroid", "Latin", "2.3614", "0.0887"));
    dir.write(utf8 + ".xml", element_file("Asteroid", "Unicode", "2.3614", "0.0887"));
    // The catalogue folder too is named in Latin-1.
    std::filesystem::create_directory(dir.path() + "/" + latin1);
    dir.write(latin1 + "/zenorb_critical.txt", asteroid_line("FromLatin") + "\n");
    const std::string d = dir.path() + "/";
    // In both locales the LC_ALL assignment comes before timeout, so the simulator inherits it.
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string env = std::string("LC_ALL=") + locale + " ";
        const SimRun r = run("--jd 2458600.5 --elements '" + d + latin1 + ".xml' --catalogue '" +
                                 d + latin1 + "' --add FromLatin --png '" + d + latin1 + ".png'",
                             true, env);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(",Latin,"), std::string::npos);
        // Only the Latin-1 file was read, so the argument's bytes were never re-encoded.
        EXPECT_EQ(r.out.find(",Unicode,"), std::string::npos);
        EXPECT_NE(r.out.find(",FromLatin,"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_regular_file(d + latin1 + ".png"));
        EXPECT_FALSE(std::filesystem::exists(d + utf8 + ".png"));
        std::filesystem::remove(d + latin1 + ".png");
    }
    // A missing one is named with its own bytes.
    const SimRun missing = run("--elements '" + d + "gon\xE9.xml'", true, "LC_ALL=C.UTF-8 ");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("gon\xE9.xml': No such file or directory"), std::string::npos)
        << missing.err;
}

TEST(SimCli, ElementFilesThatCannotBeUsedAreOneMessageAndStatusOne) {
    TempDir dir;
    const std::string good = element_file("Asteroid", "Vesta", "2.3614", "0.0887");
    dir.write("good.xml", good);
    // Cutting off the last 10 characters breaks the closing tags.
    dir.write("broken.xml", good.substr(0, good.size() - 10));
    dir.write("root.xml", element_file("Asteroid", "Vesta", "2.3614", "0.0887", "Elements"));
    dir.write("circle.xml", element_file("Asteroid", "Vesta", "2.3614", "0"));
    dir.write("hyperbola.xml", element_file("Comet", "C", "2.3614", "1.5"));
    dir.write("sun.xml", element_file("Planetary", "Sun", "2.3614", "0.0887"));
    // 70000 spaces after the good text take the file past 65536 bytes.
    dir.write("large.xml", good + std::string(70000, ' '));
    std::string denormal = good;
    // 7 is the length of "2.59e20". 4.9e-324 is the smallest positive double, printed back as
    // 4.94066e-324.
    denormal.replace(denormal.find("2.59e20"), 7, "4.9e-324");
    dir.write("denormal.xml", denormal);
    // q = 2.3614 * (1 - 0.999) = 0.0024 AU, inside the Sun.
    dir.write("sungrazer.xml", element_file("Comet", "C", "2.3614", "0.999"));
    // A directory whose name ends in .xml.
    std::filesystem::create_directory(dir.path() + "/folder.xml");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const std::string d = dir.path() + "/";
    const Case cases[] = {
        {"--elements " + d + "missing.xml",
         "cannot read the element file '" + d + "missing.xml': No such file or directory"},
        {"--elements " + d + "folder.xml", "folder.xml': it is a directory"},
        {"--elements " + d + "broken.xml",
         "broken.xml': XML parsing error: 'unclosed token' at line 7"},
        {"--elements " + d + "root.xml", "root.xml': its root element is not OrbitalElements"},
        {"--elements " + d + "circle.xml", "circle.xml' holds elements the simulation cannot use"},
        {"--elements " + d + "hyperbola.xml", "hyperbola.xml' holds elements the simulation"},
        {"--elements " + d + "large.xml", "large.xml': it is larger than 65536 bytes"},
        {"--elements " + d + "denormal.xml",
         "denormal.xml' holds elements the simulation cannot use: the mass 4.94066e-324 kg is "
         "below the least a body may have (1 kg)"},
        {"--elements " + d + "sungrazer.xml",
         "sungrazer.xml' holds elements the simulation cannot use: the perihelion distance "
         "0.0023614 AU lies inside the Sun (below 0.00465 AU)"},
        {"--elements " + d + "sun.xml", "cannot add 'Sun' of the element file '" + d +
                                            "sun.xml': a body of that name is already in the "
                                            "system"},
        {"--elements " + d + "good.xml --elements " + d + "good.xml",
         "cannot add 'Vesta' of the element file"},
    };
    for (const Case& c : cases) {
        // The start equals the files' epoch. Every case must fail with status 1, one line and no
        // states.
        const SimRun r = run("--jd 2458600.5 " + c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    }
}

// Two bodies on one point would give 0 / 0 in the force law at the first
// step (these are heavy: 2.59e20 kg); the second is refused where it is
// added, naming both, and nothing is printed.
TEST(SimCli, AnObjectOnAnotherOnesPointIsRefusedNamingBoth) {
    TempDir dir;
    dir.write("one.xml", element_file("Asteroid", "Vesta", "2.3614", "0.0887"));
    dir.write("two.xml", element_file("Asteroid", "Vesta twin", "2.3614", "0.0887"));
    // Same elements under two names, in JSON format: nothing may be printed at all.
    const SimRun r = run("--jd 2458600.5 --elements " + dir.path() + "/one.xml --elements " +
                         dir.path() + "/two.xml --steps 3 --format json");
    EXPECT_EQ(r.status, 1);
    // The second name is printed cleaned: the space became an underscore.
    EXPECT_NE(r.err.find("cannot add 'Vesta_twin' of the element file"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("it would start within a metre of 'Vesta'"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

// Lines of bodies no simulation can follow are left out with a warning
// that counts them and names the first; the others are added as ever.
TEST(SimCli, CatalogueLinesBeyondThePhysicalBoundsAreNamedInAWarning) {
    TempDir dir;
    // Halley is usable. The second line's perihelion of 0.004 AU lies inside the Sun's 0.00465 AU.
    dir.write("zenorb_comets.txt",
              "1P/Halley            |2000|19860209.4589|0.585978|0.967143|111.8657| 58.8601|"
              "162.2422\n"
              "C/2000 S1 (Inside)   |2000|20001208.5   |0.004000|0.999900|  1.0000|  2.0000|  "
              "3.0000\n");
    const SimRun r = run("--jd 2451545 --catalogue " + dir.path() + " --add 1P/Halley");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(",1P/Halley,"), std::string::npos);
    const auto warnings = lines(r.err);
    ASSERT_EQ(warnings.size(), 1u) << r.err;
    // One warning, with the count, the first name cleaned and the reason.
    EXPECT_EQ(warnings[0], "zenorb-sim: warning: the catalogue file '" + dir.path() +
                               "/zenorb_comets.txt' has 1 element line(s) no body can follow, "
                               "left out; the first, C/2000_S1_(Inside): the perihelion distance "
                               "0.004 AU lies inside the Sun (below 0.00465 AU)");
}

// The four lists fetched from a scheduled job, from a server on 127.0.0.1:
// the dialog's names and checks, a line on standard error per failure.
class SimDownload : public testing::Test {
protected:
    // Loads the texts the server will serve; the asserts stop a test whose test data is missing.
    void SetUp() override {
        comets = slurp(std::string(ZENORB_TEST_DATA) + "/mpc/comets_sample.txt");
        critical = slurp(std::string(ZENORB_TEST_DATA) + "/mpc/Soft06CritList-2014-05-23.txt");
        ASSERT_FALSE(comets.empty());
        ASSERT_FALSE(critical.empty());
        // The bright list's path holds the current local year; tm_year counts from 1900.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        bright_path =
            "/iau/Ephemerides/Bright/" + std::to_string(local.tm_year + 1900) + "/Soft06Bright.txt";
    }
    // Downloads into DIR/lists from the fixture's server, with any further arguments appended.
    SimRun download(const std::string& more = "") {
        return run("--download '" + dir.path() + "/lists' --server " + server.url("/") + more);
    }
    std::string file(const char* name) const { return dir.path() + "/lists/" + name; }

    // The server and folder live as long as each test, so they outlast every run it makes.
    LoopbackServer server;
    TempDir dir;
    std::string comets, critical, bright_path;
};

TEST_F(SimDownload, FetchesTheFourListsIntoTheFolder) {
    // The three asteroid lists are all served the critical list's text, which has the form their
    // checks accept.
    server.on("/iau/Ephemerides/Comets/Soft06Cmt.txt", LoopbackServer::reply(200, comets));
    server.on(bright_path, LoopbackServer::reply(200, critical));
    server.on("/iau/Ephemerides/Unusual/Soft06Unusual.txt", LoopbackServer::reply(200, critical));
    server.on("/iau/Ephemerides/CritList/Soft06CritList.txt", LoopbackServer::reply(200, critical));
    const SimRun r = download();
    // A download prints nothing, and it reports nothing when it succeeds.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(file("zenorb_comets.txt")), comets);
    for (const char* name : {"zenorb_bright.txt", "zenorb_unusual.txt", "zenorb_critical.txt"})
        EXPECT_EQ(slurp(file(name)), critical) << name;
    // Exactly the four files, under the names the catalogue reader uses.
    EXPECT_EQ(files_in(dir.path() + "/lists"),
              (std::set<std::string>{"zenorb_comets.txt", "zenorb_bright.txt", "zenorb_unusual.txt",
                                     "zenorb_critical.txt"}));
    // Each request the server received carried that user-agent header.
    for (const LoopbackRequest& request : server.requests())
        EXPECT_EQ(request.headers.at("user-agent"), "Mozilla");
}

TEST_F(SimDownload, EachFailedListIsALineAndTheStatusOne) {
    std::filesystem::create_directories(dir.path() + "/lists");
    dir.write("lists/zenorb_bright.txt", "old bright\n");
    dir.write("lists/zenorb_unusual.txt", "old unusual\n");
    // The bright path is not served, so it answers 404. Unusual answers with HTML in place of a
    // list.
    server.on("/iau/Ephemerides/Comets/Soft06Cmt.txt", LoopbackServer::reply(200, comets));
    server.on("/iau/Ephemerides/Unusual/Soft06Unusual.txt",
              LoopbackServer::reply(200, "<html>moved</html>"));
    server.on("/iau/Ephemerides/CritList/Soft06CritList.txt", LoopbackServer::reply(200, critical));
    const SimRun r = download();
    EXPECT_EQ(r.status, 1);
    const auto errors = lines(r.err);
    // One line for each failed list, in the order bright then unusual.
    ASSERT_EQ(errors.size(), 2u) << r.err;
    // The line opens with the list's name and the address it came from.
    EXPECT_EQ(errors[0].rfind("zenorb-sim: Bright (" + server.url(bright_path) + " into '", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find("zenorb_bright.txt'): HTTP 404"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Unusual"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("): no asteroid element line in what came (an HTML or XML "
                             "document)"),
              std::string::npos)
        << errors[1];
    // Lists that arrived replace their files; failed ones leave the old files as they were.
    EXPECT_EQ(slurp(file("zenorb_comets.txt")), comets);
    EXPECT_EQ(slurp(file("zenorb_bright.txt")), "old bright\n");
    EXPECT_EQ(slurp(file("zenorb_unusual.txt")), "old unusual\n");
    EXPECT_EQ(slurp(file("zenorb_critical.txt")), critical);
}

TEST_F(SimDownload, AServerThatIsGoneFailsEveryList) {
    // The server is destroyed at the end of the block, so nothing listens at its address any more.
    std::string gone;
    {
        LoopbackServer short_lived;
        gone = short_lived.url("/");
    }
    const SimRun r = run("--download '" + dir.path() + "/lists' --server " + gone);
    EXPECT_EQ(r.status, 1);
    const auto errors = lines(r.err);
    // One line for each of the four lists.
    ASSERT_EQ(errors.size(), 4u) << r.err;
    for (const std::string& line : errors)
        EXPECT_NE(line.find("): could not connect"), std::string::npos) << line;
    EXPECT_TRUE(files_in(dir.path() + "/lists").empty());
}

// Each case is refused as a usage error before any request is made, which the check on the server
// at the end confirms.
TEST_F(SimDownload, UsageErrorsAskForNothing) {
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"--server " + server.url("/"), "--server needs --download DIR"},
        {"--download '" + dir.path() + "' --steps 3", "--steps goes with another run"},
        {"--accurate --download '" + dir.path() + "'", "--accurate goes with another run"},
        {"--download '" + dir.path() + "' --server ftp://127.0.0.1/",
         "expected an http:// or https:// address"},
        {"--download ''", "expected a file or folder name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const SimRun r = run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u);
    }
    // The server saw no request in any case.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
