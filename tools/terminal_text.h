// Messages for a terminal. Names, reasons and file names in the simulator's
// messages come from servers, files and command lines; written raw, an
// escape sequence among them would retitle, clear or reprogram the user's
// terminal. Every line zenorb-sim writes on standard error goes through
// print_message or print_progress, and so through terminal_text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The text with every control character written as an escape: tab, line
// feed and carriage return as \t, \n and \r, the other C0 characters and
// DEL as \xHH, the C1 characters (U+0080 to U+009F, which some terminals
// obey as well) as \u0080 to \u009f, and so are the bytes 0x80 to 0x9F that
// are no part of a UTF-8 character, as \xHH: an eight-bit terminal takes
// those for the same controls. The rest, a backslash and the other bytes
// that are not UTF-8 included (a file name in Latin-1 stays as the user's
// terminal shows it), is left as it is.
std::string terminal_text(const std::string& text);

// Writes a message: "zenorb-sim: " and its first line, then the further
// lines as they are (a list under it), each escaped and ended by a line
// feed.
void print_message(std::FILE* out, const std::string& first,
                   const std::vector<std::string>& more = {});
// Writes a carriage return, "zenorb-sim: " and the escaped line, and no line
// feed: a line for a person watching, overwritten by the next one.
void print_progress(std::FILE* out, const std::string& line);
