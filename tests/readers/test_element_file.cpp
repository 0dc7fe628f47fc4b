// The element file without a window: the text written, reading it back, the
// defaults and tolerances of reading, and files that are not what they seem.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/comma_locale.h"
#include "common/read_only_dir.h"
#include "common/temp_dir.h"
#include "readers/element_file.h"

namespace {

using Set = std::unique_ptr<nbOrbitalElements>;

// Reads the text as an element file of its own.
Set load_text(const TempDir& dir, const std::string& text, std::string* reason = nullptr) {
    // Each call overwrites input.xml in the same folder; when the caller passes no reason string,
    // the loader's reason goes to a local that is dropped.
    dir.write("input.xml", text);
    std::string ignored;
    return LoadElementsFileAt(dir.path() + "/input.xml", reason ? *reason : ignored);
}

// An element file around one type element's inside.
std::string document(const std::string& type_element) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<OrbitalElements>\n" + type_element +
           "\n</OrbitalElements>\n";
}

// Values a binary double holds exactly, so that the expected text is known
// without printing anything.
nbOrbitalElementsAsteroid known_asteroid() {
    // The arguments are a, e, i, w, omega, Tp, epoch and M, in the order the written Orbit
    // attributes show; the mass is set apart from them.
    nbOrbitalElementsAsteroid set("Vesta", 2.5, 0.125, 7.25, 151.5, 103.75, 2456789.5, 2456800.5,
                                  20.0625);
    set.set_mass(2.59e20);
    return set;
}

TEST(ElementFile, WrittenTextHasTheLayoutByteForByte) {
    // Two-space indents, the mass in short exponent form, and every orbital value with 16
    // decimals.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<OrbitalElements>\n"
        "  <Asteroid name=\"Vesta\">\n"
        "    <Physical mass=\"2.59e+20\"/>\n"
        "    <Orbit a=\"2.5000000000000000\" e=\"0.1250000000000000\" i=\"7.2500000000000000\" "
        "w=\"151.5000000000000000\" omega=\"103.7500000000000000\" Tp=\"2456789.5000000000000000\" "
        "epoch=\"2456800.5000000000000000\" M=\"20.0625000000000000\"/>\n"
        "  </Asteroid>\n"
        "</OrbitalElements>\n";
    EXPECT_EQ(ElementsFileText(known_asteroid()), expected);

    // A comet's file says M is 0; the default mass has 16 digits to spare.
    const std::string comet = ElementsFileText(nbOrbitalElementsComet(
        "1P/Halley", 17.75, 0.96875, 162.25, 111.5, 58.5, 2446470.5, 2446480.5));
    // The comet is built without M; without set_mass its Physical element carries the default mass
    // of 3e10, written as plain digits.
    EXPECT_NE(comet.find("  <Comet name=\"1P/Halley\">\n    <Physical mass=\"30000000000\"/>\n"),
              std::string::npos)
        << comet;
    EXPECT_NE(comet.find(" M=\"0.0000000000000000\"/>"), std::string::npos) << comet;
}

TEST(ElementFile, NamesAreEscapedAndFileNamesFollowTypeAndName) {
    // In the attribute the markup characters become entity references, while the file name is the
    // type name, "_" and the raw name, unescaped.
    const nbOrbitalElementsPlanetary set("A&B\"<x>", 1, 0.5, 0, 0, 0, 0, 0, 0);
    const std::string text = ElementsFileText(set);
    EXPECT_NE(text.find("<Planetary name=\"A&amp;B&quot;&lt;x&gt;\">"), std::string::npos) << text;
    EXPECT_EQ(element_file_name(set), "Planetary_A&B\"<x>.xml");
    // Blanks inside a name survive as references; a reader would turn them
    // into spaces.
    const nbOrbitalElementsPlanetary blanks("A\tB\nC\rD", 1, 0.5, 0, 0, 0, 0, 0, 0);
    EXPECT_NE(ElementsFileText(blanks).find("name=\"A&#x9;B&#xA;C&#xD;D\""), std::string::npos)
        << ElementsFileText(blanks);
    EXPECT_EQ(element_file_name(known_asteroid()), "Asteroid_Vesta.xml");
}

TEST(ElementFile, SavedThenLoadedGivesTheSameKindNameValuesAndMass) {
    // The values carry more digits than the fixed 16-decimal form needs to reproduce them, so the
    // elements must round-trip exactly.
    TempDir dir;
    // Vesta, Halley and a planetary object as an element database gives them.
    std::vector<Set> sets;
    sets.push_back(std::make_unique<nbOrbitalElementsAsteroid>("4_Vesta", 2.361418, 0.08874,
                                                               7.14043, 151.19853, 103.85137,
                                                               2457883.0, 2458600.5, 20.86389));
    sets.back()->set_mass(2.59076e20);
    sets.push_back(std::make_unique<nbOrbitalElementsComet>("1P_Halley", 17.834144, 0.967143,
                                                            162.262691, 111.332485, 58.420081,
                                                            2446467.395317, 2439875.5));
    sets.push_back(std::make_unique<nbOrbitalElementsPlanetary>(
        "Vulcan", 0.2, 0.1, 3.3, 10.1, 20.2, 2451000.123456789, 2451545.0, 359.9999999999));
    sets.back()->set_mass(1.2345678901234567e23);
    for (const Set& set : sets) {
        SCOPED_TRACE(set->name());
        std::string path, error;
        ASSERT_TRUE(SaveElementsFileAt(*set, dir.path(), path, error)) << error;
        // The path returned is the folder joined with element_file_name.
        EXPECT_EQ(path, dir.path() + "/" + element_file_name(*set));
        const Set back = LoadElementsFileAt(path, error);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->type_name(), set->type_name());
        EXPECT_EQ(back->name(), set->name());
        EXPECT_EQ(back->a(), set->a());
        EXPECT_EQ(back->e(), set->e());
        EXPECT_EQ(back->i(), set->i());
        EXPECT_EQ(back->w(), set->w());
        EXPECT_EQ(back->omega(), set->omega());
        EXPECT_EQ(back->Tp(), set->Tp());
        EXPECT_EQ(back->epoch(), set->epoch());
        EXPECT_EQ(back->mean_anomaly(), set->mean_anomaly());
        // 16 significant digits: the mass may differ in the last bit.
        EXPECT_NEAR(back->mass(), set->mass(), set->mass() * 1e-15);
        EXPECT_TRUE(back->validate());
    }
    // Saving leaves exactly one file per set in the folder, with nothing else beside them.
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{"Asteroid_4_Vesta.xml", "Comet_1P_Halley.xml",
                                     "Planetary_Vulcan.xml"}));
}

TEST(ElementFile, DefaultDateIsTheSecondOfJanuary2000AtLocalMidnight) {
    // The toolkit's count of a local date: seconds since 1970 UTC of the
    // local midnight, in days, from 2440587.5.
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0; tm_isdst of -1 lets mktime decide whether summer
    // time applies.
    local.tm_year = 100;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_isdst = -1;
    // mktime gives local midnight as seconds since 1970 UTC; dividing by 86400 and adding
    // 2440587.5, the Julian day of 1970 at 0h UTC, gives the day count the code uses.
    const double expected = double(std::mktime(&local)) / 86400.0 + 2440587.5;
    EXPECT_NEAR(DEFAULT_ELEMENT_JD, expected, 1e-9);
    // The tests run in Central European time, an hour ahead of UTC.
    EXPECT_NEAR(DEFAULT_ELEMENT_JD, 2451545.5 - 1.0 / 24, 1e-9);
}

TEST(ElementFile, ReadingToleratesWhatTheWriterNeverLeavesOut) {
    TempDir dir;
    // Dates left out read as DEFAULT_ELEMENT_JD with six decimals ("%f").
    const double default_jd = std::round(DEFAULT_ELEMENT_JD * 1e6) / 1e6;
    // Each case is a label, the inside of a type element, and a check on the set read from it.
    struct Case {
        const char* what;
        std::string type_element;
        std::function<void(const nbOrbitalElements&)> check;
    };
    const Case cases[] = {
        {"an Orbit with only a and e",
         "<Asteroid name=\"Ceres\"><Orbit a=\"2.77\" e=\"0.0758\"/></Asteroid>",
         [&](const nbOrbitalElements& s) {
             EXPECT_EQ(s.type_name(), "Asteroid");
             EXPECT_EQ(s.a(), 2.77);
             EXPECT_EQ(s.e(), 0.0758);
             EXPECT_EQ(s.i(), 0);
             EXPECT_EQ(s.w(), 0);
             EXPECT_EQ(s.omega(), 0);
             EXPECT_EQ(s.mean_anomaly(), 0);
             EXPECT_NEAR(s.Tp(), default_jd, 1e-7);
             EXPECT_NEAR(s.epoch(), default_jd, 1e-7);
             // Both absent dates get the same default, so Tp and epoch are equal, not just near.
             EXPECT_EQ(s.Tp(), s.epoch());
         }},
        {"no Physical", "<Comet name=\"C\"><Orbit a=\"3\" e=\"0.5\"/></Comet>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.mass(), 3.0e10); }},
        {"Physical before Orbit",
         "<Asteroid name=\"A\"><Physical mass=\"5e18\"/><Orbit a=\"3\" e=\"0.5\"/></Asteroid>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.mass(), 5e18); }},
        {"Physical after Orbit",
         "<Asteroid name=\"A\"><Orbit a=\"3\" e=\"0.5\"/><Physical mass=\"7.25e19\"/></Asteroid>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.mass(), 7.25e19); }},
        {"Physical without mass",
         "<Asteroid name=\"A\"><Physical mass=\"5e18\"/><Physical/><Orbit a=\"3\" "
         "e=\"0.5\"/></Asteroid>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.mass(), 5e18); }},
        {"an empty mass",
         "<Asteroid name=\"A\"><Orbit a=\"3\" e=\"0.5\"/><Physical mass=\"\"/></Asteroid>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.mass(), 0); }},
        {"a second Orbit replaces the first, keeping the mass so far",
         "<Asteroid name=\"A\"><Physical mass=\"5e18\"/><Orbit a=\"3\" e=\"0.5\"/>"
         "<Orbit a=\"4\" e=\"0.25\"/></Asteroid>",
         [](const nbOrbitalElements& s) {
             EXPECT_EQ(s.a(), 4);
             EXPECT_EQ(s.e(), 0.25);
             EXPECT_EQ(s.mass(), 5e18);
         }},
        {"no name", "<Comet><Orbit a=\"3\" e=\"0.5\"/></Comet>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.name(), "Unnamed_Comet"); }},
        {"blanks, spaces and slashes in the name",
         "<Comet name=\" my comet/2 \"><Orbit a=\"3\" e=\"0.5\"/></Comet>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.name(), "my_comet_2"); }},
        {"a comet's M is ignored", "<Comet name=\"C\"><Orbit a=\"3\" e=\"0.5\" M=\"45\"/></Comet>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.mean_anomaly(), 0); }},
        {"a planetary object keeps M",
         "<Planetary name=\"P\"><Orbit a=\"3\" e=\"0.5\" M=\"45\"/></Planetary>",
         [](const nbOrbitalElements& s) {
             // Planetary objects report type code 3.
             EXPECT_EQ(s.type_code(), 3);
             EXPECT_EQ(s.mean_anomaly(), 45);
         }},
        {"non-numeric values read as 0 or their numeric prefix",
         "<Asteroid name=\"A\"><Orbit a=\"1.5 AU\" e=\"abc\" i=\"  7.5  \" w=\"-12e1x\" "
         "omega=\"0x10\" Tp=\"1e999\" epoch=\".5\" M=\"nan\"/><Physical "
         "mass=\"heavy\"/></Asteroid>",
         [](const nbOrbitalElements& s) {
             // Each value is the longest numeric prefix, hexadecimal included ("0x10" is 16);
             // "1e999" overflows and "nan" is not finite, so both become 0.
             EXPECT_EQ(s.a(), 1.5);
             EXPECT_EQ(s.e(), 0);
             EXPECT_EQ(s.i(), 7.5);
             EXPECT_EQ(s.w(), -120);
             EXPECT_EQ(s.omega(), 16);
             EXPECT_EQ(s.Tp(), 0) << "no value that is not finite enters a set";
             EXPECT_EQ(s.epoch(), 0.5);
             EXPECT_EQ(s.mean_anomaly(), 0);
             EXPECT_EQ(s.mass(), 0);
         }},
        {"text, comments and other elements inside the type element",
         "<Asteroid name=\"A\">text<!-- a note --><Extra a=\"9\"/><Orbit a=\"3\" "
         "e=\"0.5\"/></Asteroid>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.a(), 3); }},
        {"further children of the root",
         "<Asteroid name=\"A\"><Orbit a=\"3\" e=\"0.5\"/></Asteroid><Comet name=\"B\"/>",
         [](const nbOrbitalElements& s) { EXPECT_EQ(s.name(), "A"); }},
    };
    // All cases share one folder, each overwriting input.xml.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        const Set set = load_text(dir, document(c.type_element), &reason);
        ASSERT_NE(set, nullptr) << reason;
        c.check(*set);
    }
}

// Here the file is read and parsed, so the loader must clear the unreadable flag; it starts true
// to prove the loader writes it.
TEST(ElementFile, DocumentsThatAreNoElementFilesGiveNothingAndSayWhy) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"a comment before the type element",
         document("<!-- Vesta --><Asteroid name=\"A\"><Orbit a=\"3\" e=\"0.5\"/></Asteroid>"),
         "no Asteroid, Comet or Planetary"},
        {"another root",
         "<?xml version=\"1.0\"?><Elements><Asteroid name=\"A\"><Orbit a=\"3\" "
         "e=\"0.5\"/></Asteroid></Elements>",
         "root element is not OrbitalElements"},
        {"an empty root", "<OrbitalElements/>", "holds nothing"},
        {"an unknown type", document("<Moon name=\"A\"><Orbit a=\"3\" e=\"0.5\"/></Moon>"),
         "no Asteroid, Comet or Planetary"},
        {"type names are case-sensitive",
         document("<asteroid name=\"A\"><Orbit a=\"3\" e=\"0.5\"/></asteroid>"),
         "no Asteroid, Comet or Planetary"},
        {"no Orbit", document("<Comet name=\"A\"><Physical mass=\"1\"/><orbit a=\"3\"/></Comet>"),
         "the Comet element holds no Orbit element"},
        {"text before the type element", document("Vesta<Asteroid name=\"A\"><Orbit/></Asteroid>"),
         "no Asteroid, Comet or Planetary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("input.xml", c.text);
        std::string reason;
        bool unreadable = true;
        EXPECT_EQ(LoadElementsFileAt(dir.path() + "/input.xml", reason, &unreadable), nullptr);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_FALSE(unreadable) << "a readable document that is no element file";
    }
}

// Here the loader must set the unreadable flag; it starts false to prove it is written.
TEST(ElementFile, FilesThatCannotBeReadOrParsedAreReportedWithTheirName) {
    TempDir dir;
    // mkfifo makes a named pipe, which is no regular file, so the loader must refuse it with that
    // reason.
    ASSERT_EQ(::mkfifo((dir.path() + "/pipe.xml").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() + "/folder.xml");
    dir.write("broken.xml", document("<Asteroid name=\"A\"><Orbit a=\"3\" e=\"0.5\"></Asteroid>"));
    dir.write("empty.xml", "");
    // A 70000-byte name alone puts the file past the 65536-byte bound.
    dir.write("large.xml", document("<Asteroid name=\"" + std::string(70000, 'x') +
                                    "\"><Orbit a=\"3\" e=\"0.5\"/></Asteroid>"));
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.xml", "No such file or directory"},
        {"pipe.xml", "not a regular file"},
        {"folder.xml", "is a directory"},
        {"broken.xml", "XML parsing error: 'mismatched tag' at line 3"},
        {"empty.xml", "XML parsing error: 'no element found' at line 1"},
        {"large.xml", "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string reason;
        bool unreadable = false;
        EXPECT_EQ(LoadElementsFileAt(dir.path() + "/" + c.file, reason, &unreadable), nullptr);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_TRUE(unreadable);
    }
}

// Each must be answered at once, without a crash and without the toolkit's
// stack or time running away.
TEST(ElementFile, HostileDocumentsAreAnsweredQuickly) {
    TempDir dir;
    const std::string orbit = "<Orbit a=\"3\" e=\"0.5\"/>";
    std::string deep;
    // 8000 levels, closed again, inside the type element: the set must still be read around them.
    for (int k = 0; k < 8000; ++k)
        deep += "<a>";
    for (int k = 0; k < 8000; ++k)
        deep += "</a>";
    // Nesting as deep as the size bound allows, left open.
    const std::string deepest(MAX_ELEMENT_FILE_BYTES - 100, '<');
    std::string unclosed = "<OrbitalElements><Asteroid name=\"A\">";
    // Stops while one more "<a>" would reach the bound, so the document stays under it and is
    // never closed.
    while (unclosed.size() + 3 < static_cast<std::size_t>(MAX_ELEMENT_FILE_BYTES))
        unclosed += "<a>";
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE OrbitalElements [<!ENTITY l0 \"lol\">";
    // Each entity l1 to l9 holds ten references to the one before, so &l9; would expand to 10^9
    // copies of "lol"; the reader must refuse it rather than build it.
    for (int k = 1; k < 10; ++k) {
        laughs += "<!ENTITY l" + std::to_string(k) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(k - 1) + ";";
        laughs += "\">";
    }
    laughs +=
        "]><OrbitalElements><Asteroid name=\"&l9;\">" + orbit + "</Asteroid></OrbitalElements>";
    // The name attribute is plain "A"; the external entity appears only in the text, and the set
    // must come back without anything read from outside.
    const std::string outside =
        "<?xml version=\"1.0\"?><!DOCTYPE OrbitalElements [<!ENTITY x SYSTEM "
        "\"file:///etc/passwd\">]><OrbitalElements><Asteroid name=\"A\">&x;" +
        orbit + "</Asteroid></OrbitalElements>";
    std::string wide = "<Asteroid name=\"A\">";
    // Adds "<b/>" until 60000 characters, which gives 15000 empty siblings before the Orbit.
    while (wide.size() < 60000)
        wide += "<b/>";
    wide += orbit + "</Asteroid>";

    struct Case {
        const char* what;
        std::string text;
        bool gives_set;
    };
    const Case cases[] = {
        {"deep nesting in the type element",
         document("<Asteroid name=\"A\">" + deep + orbit + "</Asteroid>"), true},
        {"nesting left open to the size bound", unclosed, false},
        {"nothing but '<'", deepest, false},
        {"a name of 60000 characters",
         document("<Asteroid name=\"" + std::string(60000, 'n') + "\">" + orbit + "</Asteroid>"),
         true},
        {"a billion laughs", laughs, false},
        {"an external entity", outside, true},
        {"15000 siblings before the Orbit", document(wide), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case fits the size bound, so what is tested is how parsing copes, not the size
        // check.
        ASSERT_LE(c.text.size(), static_cast<std::size_t>(MAX_ELEMENT_FILE_BYTES));
        const auto start = std::chrono::steady_clock::now();
        std::string reason;
        const Set set = load_text(dir, c.text, &reason);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Two seconds is far beyond a plain read; exceeding it means nesting, expansion or
        // siblings cost more than in proportion to size.
        EXPECT_LT(seconds, 2.0);
        EXPECT_EQ(set != nullptr, c.gives_set) << reason;
        if (set) {
            EXPECT_EQ(set->a(), 3);
        }
        if (set && std::string(c.what) == "an external entity") {
            EXPECT_EQ(set->name(), "A") << "nothing of the outside file is read";
        }
    }
}

// Reading takes time in proportion to the bytes: text in many pieces
// (which a reader that joins them piece by piece pays for quadratically),
// long values, many references. Each case fills the size bound, and the
// best of three runs counts, so that another process's burst does not.
TEST(ElementFile, AnyFileWithinTheSizeBoundReadsInUnder50Milliseconds) {
    TempDir dir;
    // 200 bytes are left for the declaration, root, type element and Orbit around the repeated
    // text.
    const std::size_t room = MAX_ELEMENT_FILE_BYTES - 200;
    auto repeated = [room](const std::string& piece) {
        std::string text;
        // Adds whole pieces only while they fit within room, so each case ends just below the
        // bound.
        while (text.size() + piece.size() <= room)
            text += piece;
        return text;
    };
    const std::string orbit = "<Orbit a=\"3\" e=\"0.5\"/>";
    struct Case {
        const char* what;
        std::string text;
        bool gives_set;
    };
    const Case cases[] = {
        {"lines of text in the type element",
         document("<Asteroid name=\"A\">" + repeated("a\n") + orbit + "</Asteroid>"), true},
        {"lines of text in the root", document(repeated("a\n")), false},
        {"lines of text in an Orbit",
         document("<Asteroid name=\"A\"><Orbit a=\"3\" e=\"0.5\">" + repeated("a\n") +
                  "</Orbit></Asteroid>"),
         true},
        {"references in text",
         document("<Asteroid name=\"A\">" + repeated("&amp;&#65;") + orbit + "</Asteroid>"), true},
        {"CDATA sections",
         document("<Asteroid name=\"A\">" + repeated("<![CDATA[a\n]]>") + orbit + "</Asteroid>"),
         true},
        {"a name of references",
         document("<Asteroid name=\"" + repeated("&lt;") + "\">" + orbit + "</Asteroid>"), true},
        {"comments",
         document("<Asteroid name=\"A\">" + repeated("<!--a-->") + orbit + "</Asteroid>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.text.size(), static_cast<std::size_t>(MAX_ELEMENT_FILE_BYTES));
        // Together with the check above, each case lies between the bound minus 300 bytes and the
        // bound.
        ASSERT_GT(c.text.size(), static_cast<std::size_t>(MAX_ELEMENT_FILE_BYTES) - 300);
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            std::string reason;
            const Set set = load_text(dir, c.text, &reason);
            best = std::min(
                best,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            EXPECT_EQ(set != nullptr, c.gives_set) << reason;
        }
        // Only the fastest of the three runs is held to 50 ms.
        EXPECT_LT(best, 0.050);
    }
}

TEST(ElementFile, SavingTwiceLeavesOneFileWithTheLaterValues) {
    TempDir dir;
    nbOrbitalElementsAsteroid first = known_asteroid();
    nbOrbitalElementsAsteroid later("Vesta", 2.75, 0.25, 7.25, 151.5, 103.75, 2456789.5, 2456800.5,
                                    30);
    std::string path, error;
    ASSERT_TRUE(SaveElementsFileAt(first, dir.path(), path, error)) << error;
    ASSERT_TRUE(SaveElementsFileAt(later, dir.path(), path, error)) << error;
    // Both saves go to the same file name, so one file remains, holding exactly the later text.
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"Asteroid_Vesta.xml"});
    EXPECT_EQ(slurp(dir.path() + "/Asteroid_Vesta.xml"), ElementsFileText(later));
    const Set back = LoadElementsFileAt(path, error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->a(), 2.75);
    EXPECT_EQ(back->mean_anomaly(), 30);
}

TEST(ElementFile, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
    TempDir dir;
    const std::string directory = dir.path();
    std::string path, error;
    ASSERT_TRUE(SaveElementsFileAt(known_asteroid(), directory, path, error)) << error;
    const std::string old_text = slurp(dir.path() + "/Asteroid_Vesta.xml");
    const nbOrbitalElementsAsteroid later("Vesta", 2.75, 0.25, 7, 151, 103, 2456789.5, 2456800.5,
                                          30);
    {
        // The folder is read-only inside this block only; active() reports whether that could be
        // set up at all.
        ReadOnlyDirectory read_only(dir.path());
        ASSERT_TRUE(read_only.active());
        std::string written = "untouched";
        EXPECT_FALSE(SaveElementsFileAt(later, directory, written, error));
        // The error names the folder as the place where no new file could be made, and the output
        // path is left as it was.
        EXPECT_EQ(error, "no new file can be made in its folder (Permission denied)");
        EXPECT_EQ(written, "untouched");
    }
    // Once the folder is writable again, the old file still holds its first text and no other file
    // was left.
    EXPECT_EQ(slurp(dir.path() + "/Asteroid_Vesta.xml"), old_text);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"Asteroid_Vesta.xml"});

    // A name longer than the file system takes, and one no XML can hold.
    const nbOrbitalElementsAsteroid long_name(std::string(300, 'n'), 2.75, 0.25, 7, 151, 103, 0, 0,
                                              30);
    // 300 bytes of name make a file name longer than common file systems allow, and the save
    // reports the system's reason.
    EXPECT_FALSE(SaveElementsFileAt(long_name, directory, path, error));
    EXPECT_EQ(error, "no new file can be made in its folder (File name too long)");
    const nbOrbitalElementsAsteroid control("Ve\x01sta", 2.75, 0.25, 7, 151, 103, 0, 0, 30);
    EXPECT_FALSE(SaveElementsFileAt(control, directory, path, error));
    EXPECT_NE(error.find("characters an XML file cannot hold"), std::string::npos) << error;
    // Bytes that are no UTF-8 (a stray byte, an overlong "/", a surrogate half).
    for (const char* name : {"Ve\xffsta", "Ve\xc0\xafsta", "Ve\xed\xa0\x80sta", "Vest\xc3"}) {
        const nbOrbitalElementsAsteroid malformed(name, 2.75, 0.25, 7, 151, 103, 0, 0, 30);
        EXPECT_FALSE(SaveElementsFileAt(malformed, directory, path, error)) << name;
        EXPECT_NE(error.find("characters an XML file cannot hold"), std::string::npos) << error;
    }
    // A "/" would put the file elsewhere ("../x" into the parent folder).
    const nbOrbitalElementsAsteroid slash("/../../x", 2.75, 0.25, 7, 151, 103, 0, 0, 30);
    EXPECT_FALSE(SaveElementsFileAt(slash, directory, path, error));
    EXPECT_NE(error.find("\"/\""), std::string::npos) << error;
    // A directory that is a file cannot be made.
    dir.write("plain", "x");
    EXPECT_FALSE(SaveElementsFileAt(later, directory + "/plain/sub", path, error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"Asteroid_Vesta.xml", "plain"}));
}

// Whatever the writer is handed, it writes no file its reader refuses or
// reads back as another set: such a set is refused with the reason, and an
// old file at the path stays as it was.
TEST(ElementFile, WhatTheReaderWouldRefuseIsNeverWritten) {
    using namespace std::string_literals;
    // Each case gives a name and an e value the writer must refuse, and a fragment of the reason
    // it must give.
    struct Case {
        const char* what;
        std::string name;
        double e;
        const char* reason;
    };
    const Case cases[] = {
        {"U+0001", "Ve\x01sta", 0.25, "characters an XML file cannot hold (the first: U+0001)"},
        {"U+0000", "Ve\0sta"s, 0.25, "characters an XML file cannot hold (the first: U+0000)"},
        {"U+FFFE", "Ve\xef\xbf\xbesta", 0.25,
         "characters an XML file cannot hold (the first: U+FFFE)"},
        {"ESC", "\x1b]0;owned\x07", 0.25, "characters an XML file cannot hold (the first: U+001B)"},
        {"a stray byte", "Ve\xffsta", 0.25, "(the first: the byte 0xFF, which is no UTF-8)"},
        {"a name of 100,000 characters", std::string(100000, 'n'), 0.25,
         "more than the 65536 an element file may have (the object name alone is 100000 "
         "bytes)"},
        {"a name the reader trims", "\tVesta\n", 0.25,
         "the object name would read back as 'Vesta'"},
        {"e = 4e-320", "Vesta", 4e-320,
         "the file would hold elements the simulation cannot use (it needs a name, a > 0, 0 < e < "
         "1 and an orbit placeable at its epoch); e = 3.99996e-320 is written as 0"},
        {"e = 1.5", "Vesta", 1.5, "the file would hold elements the simulation cannot use"},
    };
    TempDir dir;
    const std::string path = dir.path() + "/saved.xml";
    // A file already at the target path, which no refused write may change.
    dir.write("saved.xml", "the file before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nbOrbitalElementsAsteroid set(c.name, 2.5, c.e, 7.25, 151.5, 103.75, 2456789.5, 2456800.5,
                                      20.0625);
        std::string error;
        EXPECT_FALSE(WriteElementsFileAt(set, path, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The reason WriteElementsFileAt gives must be the one ElementsFileProblem finds in the
        // text the set would produce.
        EXPECT_EQ(ElementsFileProblem(set, ElementsFileText(set)), error);
        std::string saved_path;
        error.clear();
        // SaveElementsFileAt must refuse the same sets for the same reasons, without creating its
        // own file.
        EXPECT_FALSE(SaveElementsFileAt(set, dir.path(), saved_path, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"saved.xml"});
    EXPECT_EQ(slurp(path), "the file before");

    // What it does write reads back as the set it was given.
    std::string error;
    // A valid set replaces the earlier file, and ElementsFileProblem returns an empty string for
    // it.
    ASSERT_TRUE(WriteElementsFileAt(known_asteroid(), path, error)) << error;
    EXPECT_EQ(ElementsFileProblem(known_asteroid(), ElementsFileText(known_asteroid())), "");
    const Set back = LoadElementsFileAt(path, error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->name(), "Vesta");
    EXPECT_EQ(back->e(), 0.125);
}

TEST(ElementFile, AMissingDataDirectoryIsMade) {
    TempDir dir;
    const std::string directory = dir.path() + "/share/zenorb";
    std::string path, error;
    // The save creates both missing folder levels before writing the file.
    ASSERT_TRUE(SaveElementsFileAt(known_asteroid(), directory, path, error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "/share/zenorb/Asteroid_Vesta.xml"));
}

TEST(ElementFile, NumbersAreWrittenAndReadWithAPointUnderACommaLocale) {
    TempDir dir;
    const std::string in_c_locale = ElementsFileText(known_asteroid());
    // The comma locale holds for this scope only; the text written must match the one written
    // beforehand.
    CommaLocale comma;
    ASSERT_TRUE(comma.active()) << "the test locale de_DE.UTF-8 is missing (LOCPATH)";
    EXPECT_EQ(ElementsFileText(known_asteroid()), in_c_locale);
    // The reader takes the numeric prefix, so "0,5" reads as 0 rather than 0.5.
    const Set set = load_text(dir, document("<Asteroid name=\"A\"><Orbit a=\"2.5\" e=\"0,5\"/>"
                                            "<Physical mass=\"1.5e20\"/></Asteroid>"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->a(), 2.5);
    EXPECT_EQ(set->e(), 0) << "a decimal comma is no part of a number in a file";
    EXPECT_EQ(set->mass(), 1.5e20);
    // Tp is absent here, so it reads as the default date.
    EXPECT_NEAR(set->Tp(), DEFAULT_ELEMENT_JD, 1e-6);
}

TEST(ElementFile, TrimBlanksAndCleanName) {
    // Spaces, tabs, carriage returns and line feeds go from both ends, and a name of blanks alone
    // becomes empty.
    EXPECT_EQ(trim_blanks(" \t my comet/2 \r\n"), "my comet/2");
    EXPECT_EQ(trim_blanks("   "), "");
    EXPECT_EQ(clean_name(trim_blanks(" my comet/2 ")), "my_comet_2");
    // Spaces and slashes become underscores, while parentheses and letters beyond ASCII stay as
    // they are.
    EXPECT_EQ(clean_name("C/2020 F3 (NEOWISE)"), "C_2020_F3_(NEOWISE)");
    EXPECT_EQ(clean_name("Ōumuamua"), "Ōumuamua");
}

} // namespace
