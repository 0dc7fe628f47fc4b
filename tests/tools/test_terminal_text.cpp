// The escaping every message of the simulator goes through on its way to a
// terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/terminal_text.h"

namespace {

using namespace std::string_literals;

TEST(TerminalText, ControlCharactersAreEscapedAndTextIsLeftAlone) {
    const struct {
        std::string given, shown;
    } cases[] = {
        {"Halley (1P)", "Halley (1P)"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"nul\0after"s, "nul\\x00after"},
        {"del\x7f", "del\\x7f"},
        // C1 controls, as characters and as bytes of an eight-bit terminal.
        {"\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"\xc2\x85", "\\u0085"},
        {"\x9b"
         "2J",
         "\\x9b2J"},
        // Text beyond: kept, in UTF-8 and as the bytes of another encoding.
        {"\xc5\xa4\xc4\x9b\xc5\xbe\xc3\xbd \xe2\x80\xa2",
         "\xc5\xa4\xc4\x9b\xc5\xbe\xc3\xbd \xe2\x80\xa2"},
        {"gon\xe9.xml", "gon\xe9.xml"},
        {"back\\slash", "back\\slash"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(terminal_text(c.given), c.shown);
    }
}

std::string written(void (*write)(std::FILE*)) {
    std::FILE* out = std::tmpfile();
    write(out);
    std::fflush(out);
    std::rewind(out);
    std::string text;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        text.append(buffer, n);
    std::fclose(out);
    return text;
}

TEST(TerminalText, AMessageEscapesEachOfItsLines) {
    EXPECT_EQ(written([](std::FILE* out) {
                  print_message(out, "several:\n", {"  1P\x1b[2J", "  2P\x9b"});
              }),
              "zenorb-sim: several:\\n\n  1P\\x1b[2J\n  2P\\x9b\n");
    EXPECT_EQ(written([](std::FILE* out) { print_progress(out, "frame 1\x07"); }),
              "\rzenorb-sim: frame 1\\x07");
}

} // namespace
