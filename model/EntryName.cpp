/*
 * Checks catalogue names for control characters and writes such characters out visibly, both
 * through the one isControl test.
 */
#include "model/EntryName.h"

#include <algorithm>
#include <cstdio>

namespace tovik {

namespace {

bool isControl(char c) {
    // Every byte of a multibyte UTF-8 character is 0x80 or above, so only ASCII controls and DEL
    // count.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

} // namespace

std::optional<std::string> entryNameProblem(std::string_view name) {
    if (std::any_of(name.begin(), name.end(), isControl))
        return std::string("holds a control character (a line end, a tab, ...), which a profile cannot keep");
    return std::nullopt;
}

std::string printable(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (!isControl(c)) {
            out += c;
            continue;
        }
        // Room for \x, two hex digits and the terminator; a tab becomes \x09.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += escaped;
    }
    return out;
}

} // namespace tovik
