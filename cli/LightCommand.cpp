// "tovikctl light PROFILE KEYS COLOUR": gives keys their backlight colour, as the backlight editor's
// ColorSet does for the keys marked.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "cli/Closest.h"
#include "cli/ExitCode.h"
#include "cli/KeyLookup.h"
#include "cli/ProfileCommands.h"
#include "cli/ProfileFiles.h"
#include "facts/KeyboardFacts.h"
#include "model/BacklightChoices.h"
#include "model/KeyCaptions.h"

namespace tovik::cli {

namespace {

// The names of namedColours in their order, used both in the COLOUR option's help and in the list
// an unknown colour's error offers.
std::vector<std::string> colourNames() {
    std::vector<std::string> names;
    for (const auto& c : namedColours())
        names.emplace_back(c.name);
    return names;
}

// The separator goes before a word only once the text is not empty, so an empty vector gives ""
// and {"a", "b"} with ", " gives "a, b".
std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const auto& w : words)
        text += (text.empty() ? "" : separator) + w;
    return text;
}

// Always returns at least one part, and the views point into `text`, which must outlive them.
// "a,,b" gives "a", "" and "b", "" gives one empty part, and a trailing comma gives an empty last
// part, which parseKeys reports as an empty name.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        // On the last part `end` is npos, which as a count takes the rest of the text.
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The whole text must be digits in `base`. Empty text, trailing characters or a value beyond
// int32_t give nothing. A leading '-' is read as a negative number, which is why callers check for
// values below zero.
std::optional<int32_t> number(std::string_view text, int base) {
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

std::optional<BacklightArea> parseColour(std::string_view text, std::string& error) {
    // '#' and exactly six hex digits. "#ff8000" reads 0xff8000, split into (0xff8000>>16)&0xff =
    // 255, (>>8)&0xff = 128 and &0xff = 0. The >= 0 check turns away "#-12345".
    if (text.starts_with('#')) {
        if (text.size() == 7)
            if (auto hex = number(text.substr(1), 16); hex && *hex >= 0)
                return BacklightArea{(*hex >> 16) & 0xff, (*hex >> 8) & 0xff, *hex & 0xff};
        error =
            "colour \"" + std::string(text) + "\" is not #rrggbb (six hexadecimal digits, such as #ff8000)";
        return std::nullopt;
    }
    // Any comma means the r,g,b form. The loop reads at most three parts so `c` is not overrun,
    // and parts.size() == 3 still rejects "1,2,3,4". "255,128,0" gives {255, 128, 0}.
    if (text.find(',') != std::string_view::npos) {
        const auto parts = split(text, ',');
        std::optional<int32_t> c[3];
        for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
            c[i] = number(parts[i], 10);
        if (parts.size() == 3 && c[0] && c[1] && c[2] && *c[0] >= 0 && *c[0] <= 255 && *c[1] >= 0 &&
            *c[1] <= 255 && *c[2] >= 0 && *c[2] <= 255)
            return BacklightArea{*c[0], *c[1], *c[2]};
        error = "colour \"" + std::string(text) +
                "\" is not r,g,b with red, green and blue from 0 to 255 "
                "(such as 255,128,0)";
        return std::nullopt;
    }
    // Neither form was used, so the text must be a colour name. The error suggests the closest
    // name and lists all of them.
    if (auto colour = namedColour(text)) return colour;
    const auto names = colourNames();
    error = "unknown colour \"" + std::string(text) + "\"" + didYouMean(closestName(names, text)) +
            "; a colour is #rrggbb, r,g,b or one of " + joined(names, ", ");
    return std::nullopt;
}

// KEYS: the key ids in keyboard order.
std::optional<std::set<int32_t>> parseKeys(std::string_view text, std::string& error) {
    // The std::set drops repeats and keeps ids ascending, so "F2,F1,F1" gives the two keys once
    // each.
    std::set<int32_t> keys;
    if (equalFolded(text, "all")) {
        for (int32_t key = 1; key <= kKeyCount; ++key)
            keys.insert(key);
        return keys;
    }
    // The size check sends "row:" alone to the key-name path below. Row N is 1-based and takes
    // every id from rows[N-1].firstKey to lastKey inclusive.
    if (text.size() > 4 && equalFolded(text.substr(0, 4), "row:")) {
        const auto row = number(text.substr(4), 10);
        const auto rows = keyRows();
        if (!row || *row < 1 || static_cast<std::size_t>(*row) > rows.size()) {
            error =
                "no row \"" + std::string(text.substr(4)) +
                "\": the keyboard picture has rows row:1 (Esc, F1, …) to row:" + std::to_string(rows.size()) +
                " (Left Ctrl, …, Right)";
            return std::nullopt;
        }
        const KeyRow& r = rows[static_cast<std::size_t>(*row - 1)];
        for (int32_t key = r.firstKey; key <= r.lastKey; ++key)
            keys.insert(key);
        return keys;
    }
    for (const std::string_view part : split(text, ',')) {
        if (part.empty()) {
            error = "KEYS \"" + std::string(text) +
                    "\" has an empty name; write key names separated by single commas";
            return std::nullopt;
        }
        // findKeyId fills `error` itself, and the first name that fails ends the parse.
        const auto key = findKeyId(part, error);
        if (!key) return std::nullopt;
        keys.insert(*key);
    }
    return keys;
}

// "  row:1  Esc to Delete" a line.
std::string rowList() {
    std::string text;
    const auto rows = keyRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += "  row:" + std::to_string(i + 1) + "  " + std::string(keyName(rows[i].firstKey)) + " to " +
                std::string(keyName(rows[i].lastKey)) + "\n";
    return text;
}

std::string keyList(const std::set<int32_t>& keys) {
    // A set with kKeyCount ids is shown as "all N keys" rather than as N names. Other sets read
    // "NAME (ID), NAME (ID)".
    if (keys.size() == static_cast<std::size_t>(kKeyCount))
        return "all " + std::to_string(kKeyCount) + " keys";
    std::vector<std::string> names;
    for (const int32_t key : keys)
        names.push_back(std::string(keyName(key)) + " (" + std::to_string(key) + ")");
    return joined(names, ", ");
}

} // namespace

// Masking each channel to one byte keeps the text at seven characters plus the terminator in the
// 8-byte buffer. {255, 128, 0} gives "#ff8000".
std::string colourHex(const BacklightArea& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.Red & 0xff, colour.Green & 0xff,
                  colour.Blue & 0xff);
    return text;
}

// Gives "#ff8000 (255, 128, 0)", followed by the colour's name when colourName knows one.
std::string colourText(const BacklightArea& colour) {
    std::string text = colourHex(colour) + " (" + std::to_string(colour.Red) + ", " +
                       std::to_string(colour.Green) + ", " + std::to_string(colour.Blue) + ")";
    if (const auto name = colourName(colour)) text += " " + std::string(*name);
    return text;
}

// Keys and colour are parsed before the profile is loaded, so bad arguments fail without touching
// the file. Every failure returns kBadInput.
int lightKeys(const LightRequest& r) {
    std::string error;
    const auto keys = parseKeys(r.keys, error);
    if (!keys) {
        fail(error);
        return kBadInput;
    }
    const auto colour = parseColour(r.colour, error);
    if (!colour) {
        fail(error);
        return kBadInput;
    }
    AppState p;
    ProfileText text; // a profile that is saved again must have been read whole
    if (!loadProfileToEdit(r.profile, p, text)) return kBadInput;
    for (const int32_t key : *keys)
        p.areas[static_cast<std::size_t>(key)] = *colour;
    // With no -o the profile is overwritten in place.
    if (!saveProfile(p, text, r.output.empty() ? r.profile : r.output)) return kBadInput;
    confirm(keyList(*keys) + ": " + colourText(*colour));
    return kSuccess;
}

void addLightCommand(CLI::App& app, std::function<int()>& run) {
    // Shared so that the option bindings and the deferred run closure both keep the request alive
    // after this function returns.
    auto r = std::make_shared<LightRequest>();
    auto* light = app.add_subcommand(
        "light", "Give keys a backlight colour in a profile (saved in place, or to -o OUT)");
    light->add_option("PROFILE", r->profile, "Profile to edit")->required();
    light
        ->add_option("KEYS", r->keys, "A key, keys separated by commas (F1,F2), a row row:1 to row:6, or all")
        ->required();
    light
        ->add_option("COLOUR", r->colour,
                     "#rrggbb, r,g,b or a colour name (" + joined(colourNames(), ", ") + ")")
        ->required();
    light->add_option("-o,--output", r->output, "Save to this file instead of PROFILE")->type_name("OUT");
    light->footer(
        "KEYS: keys named as for assign (Esc, F1, Caps Lock, #47), or a row of the keyboard picture:\n" +
        rowList() +
        "\n"
        "Only the profile changes: 'tovikctl light-write' sends its colours to the keyboard.\n"
        "\n"
        "Examples:\n"
        "\n"
        "  tovikctl light my.prf F1 '#ff8000'\n"
        "\n"
        "  tovikctl light my.prf row:2 0,128,255\n"
        "\n"
        "  tovikctl light my.prf all off");
    // Parsing only records the work: `run` is set when the subcommand is chosen, and the edit
    // happens when the caller invokes it. `run` is captured by reference and must outlive parsing.
    light->callback([&run, r] { run = [r] { return lightKeys(*r); }; });
}

} // namespace tovik::cli
