/*
 * Holds fixed tables of keyboard rows and named colours. Its lookups go from a name to a colour
 * and back by a linear scan of the colour table.
 */
#include "model/BacklightChoices.h"

#include <algorithm>
#include <cctype>

namespace tovik {

namespace {

// The rows are consecutive KeyId ranges that together cover keys 1 to 84 with no gaps; row 1 spans
// 1..16, so it holds 16 keys.
constexpr KeyRow kRows[] = {{1, 16}, {17, 31}, {32, 46}, {47, 60}, {61, 74}, {75, 84}};

constexpr NamedColour kColours[] = {
    {"off", {0, 0, 0}},         {"white", {255, 255, 255}}, {"red", {255, 0, 0}},
    {"orange", {255, 128, 0}},  {"yellow", {255, 255, 0}},  {"green", {0, 255, 0}},
    {"cyan", {0, 255, 255}},    {"blue", {0, 0, 255}},      {"purple", {128, 0, 255}},
    {"magenta", {255, 0, 255}}, {"pink", {255, 96, 160}},
};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps std::tolower defined for bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::span<const KeyRow> keyRows() {
    return kRows;
}

std::span<const NamedColour> namedColours() {
    return kColours;
}

std::optional<BacklightArea> namedColour(std::string_view name) {
    for (const auto& c : kColours)
        if (equalIgnoringCase(name, c.name)) return c.colour;
    return std::nullopt;
}

std::optional<std::string_view> colourName(const BacklightArea& colour) {
    for (const auto& c : kColours)
        if (c.colour == colour) return c.name;
    return std::nullopt;
}

} // namespace tovik
