/*
 * Escapes control characters in text bound for a terminal. each_character splits the text into
 * UTF-8 characters and stray bytes, and both printers send every line through terminal_text.
 */
#include "tools/terminal_text.h"

#include "readers/utf8_text.h"

std::string terminal_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto hex = [&out](unsigned value, const char* format) {
        char escape[8];
        std::snprintf(escape, sizeof escape, format, value);
        out += escape;
    };
    each_character(
        text,
        [&](char32_t code, const std::string& bytes) {
            // These three are tested before the general C0 test, which would otherwise write them
            // as \x09, \x0a and \x0d.
            if (code == '\t')
                out += "\\t";
            else if (code == '\n')
                out += "\\n";
            else if (code == '\r')
                out += "\\r";
            else if (code < 0x20 || code == 0x7F)
                hex(unsigned(code), "\\x%02x");
            else if (code >= 0x80 && code <= 0x9F)
                hex(unsigned(code), "\\u%04x");
            else
                out += bytes;
        },
        [&](unsigned char byte) {
            if (byte <= 0x9F)
                hex(byte, "\\x%02x");
            else
                out += static_cast<char>(byte);
        });
    return out;
}

void print_message(std::FILE* out, const std::string& first, const std::vector<std::string>& more) {
    std::fprintf(out, "zenorb-sim: %s\n", terminal_text(first).c_str());
    for (const std::string& line : more)
        std::fprintf(out, "%s\n", terminal_text(line).c_str());
}

void print_progress(std::FILE* out, const std::string& line) {
    // The caller ends the last progress line with its own line feed once the run stops.
    std::fprintf(out, "\rzenorb-sim: %s", terminal_text(line).c_str());
}
