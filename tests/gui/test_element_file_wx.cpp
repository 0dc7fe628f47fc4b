// The element file as the single-object page reaches it: names in the
// toolkit's strings, and a file that cannot be read reported in the
// toolkit's error log with its name.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "common/logged_errors.h"
#include "common/temp_dir.h"
#include "gui/element_file_wx.h"

namespace {

// Each case is loaded twice. Asked for a reason, the loader must fill it and log nothing. Without
// that out-parameter, the three unreadable files must each log one message holding both the path
// and the cause, while other.xml must log nothing at all.
TEST(ElementFileWx, AnUnreadableFileIsLoggedOnceWithItsNameUnlessTheReasonIsAskedFor) {
    TempDir dir;
    // A named pipe: it exists on disk but is not a regular file, which is what the "pipe.xml" case
    // expects to be told.
    ASSERT_EQ(::mkfifo((dir.path() + "/pipe.xml").c_str(), 0600), 0);
    // The Orbit element is never closed before Asteroid ends, which is the mismatched tag the
    // third case looks for.
    dir.write("broken.xml", "<OrbitalElements><Asteroid name=\"A\"><Orbit a=\"3\">"
                            "</Asteroid></OrbitalElements>");
    // Well-formed XML whose root is not an element file's, so it is refused without any error
    // being logged.
    dir.write("other.xml", "<Settings/>");
    const struct {
        const char* file;
        const char* logged; // null: a readable document that is no element file
    } cases[] = {
        {"missing.xml", "No such file or directory"},
        {"pipe.xml", "not a regular file"},
        {"broken.xml", "XML parsing error: 'mismatched tag'"},
        {"other.xml", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const wxString path = wxString::FromUTF8(dir.path() + "/" + c.file);
        // The log is made inside the loop, so each case starts with no messages and sees only its
        // own two loads.
        LoggedErrors log;
        std::string reason;
        EXPECT_EQ(LoadElementsFile(path, &reason), nullptr);
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(log.messages.empty()) << "asked for, the reason is not logged as well";

        EXPECT_EQ(LoadElementsFile(path), nullptr);
        if (!c.logged) {
            // The streamed message is only evaluated when the expectation fails, that is when
            // there is a first message to print.
            EXPECT_TRUE(log.messages.empty()) << log.messages.front();
            continue;
        }
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(path.ToStdString()), std::string::npos) << log.messages[0];
        EXPECT_NE(log.messages[0].find(c.logged), std::string::npos) << log.messages[0];
    }
}

// Both the folder and the file name carry non-ASCII letters. The subfolder is never created by the
// test, so the save has to make it before writing.
TEST(ElementFileWx, SavedUnderANonAsciiFolderAndNameAndReadBack) {
    TempDir dir;
    const wxString directory = wxString::FromUTF8(dir.path() + "/Sternwarte Zürich");
    const nbOrbitalElementsAsteroid set("Ōumuamua", 2.5, 0.25, 7, 151, 103, 2456789.5, 2456800.5,
                                        30);
    wxString path;
    std::string error;
    ASSERT_TRUE(SaveElementsFile(set, directory, path, error)) << error;
    // The saved name is "Asteroid_" followed by the object's name and ".xml", placed in the given
    // folder.
    EXPECT_EQ(path, directory + "/" + wxString::FromUTF8("Asteroid_Ōumuamua.xml"));
    EXPECT_TRUE(
        std::filesystem::is_regular_file(dir.path() + "/Sternwarte Zürich/Asteroid_Ōumuamua.xml"));
    const auto back = LoadElementsFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), "Ōumuamua");
    EXPECT_EQ(back->a(), 2.5);
}

// The page's save checks what it writes with the reader's rules: a set the
// reader would refuse is a reason for the message line and no file.
TEST(ElementFileWx, ASetItsReaderWouldRefuseIsNotSaved) {
    wxString long_name;
    // Each "ō" is two bytes in UTF-8, so 40,000 of them make the 80,000-byte name, above the 65536
    // limit quoted in the expected reason.
    for (int k = 0; k < 40000; ++k)
        long_name += wxString::FromUTF8("ō");
    const struct {
        const char* what;
        wxString name;
        double e;
        const char* reason;
    } cases[] = {
        {"a name of 80,000 bytes", long_name, 0.25,
         "more than the 65536 an element file may have (the object name alone is 80000 bytes)"},
        {"an escape in the name", "Ve\x1bsta", 0.25, "(the first: U+001B)"},
        {"e = 4e-320", "Vesta", 4e-320, "; e = 3.99996e-320 is written as 0"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases differ only in name and e; every other orbital value is the same as in the
        // round-trip test.
        const nbOrbitalElementsAsteroid set(c.name.utf8_string(), 2.5, c.e, 7, 151, 103, 2456789.5,
                                            2456800.5, 30);
        // A sentinel value: a refused save must leave the output path as it was.
        wxString path = "untouched";
        std::string error;
        EXPECT_FALSE(SaveElementsFile(set, wxString::FromUTF8(dir.path()), path, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(path, "untouched");
    }
    // None of the three refusals may leave a file, not even a partial one, in the folder.
    EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST(ElementFileWx, TrimBlanksAndCleanNameKeepWhatIsNotABlank) {
    // Tab, CR and LF are trimmed like spaces, but only at the ends. The inner blank and the slash
    // stay.
    EXPECT_EQ(TrimBlanks(" \t my comet/2 \r\n"), "my comet/2");
    // CleanName turns the slash and every inner blank into "_" and keeps the non-ASCII letters, so
    // " C/2017 U1 Ōumuamua " becomes "C_2017_U1_Ōumuamua".
    EXPECT_EQ(CleanName(TrimBlanks(wxString::FromUTF8(" C/2017 U1 Ōumuamua "))),
              wxString::FromUTF8("C_2017_U1_Ōumuamua"));
}

} // namespace
