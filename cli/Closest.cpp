/*
 * Case-insensitive name matching for error suggestions. folded lowercases ASCII letters only.
 * editDistance computes the Levenshtein distance with a single rolling row. closestName takes the
 * nearest candidate within a limit that grows with the name's length, and otherwise falls back to
 * the first candidate that starts with the text.
 */
#include "cli/Closest.h"

#include <algorithm>
#include <vector>

namespace tovik::cli {

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalFolded(std::string_view a, std::string_view b) {
    // The size check skips folding when the lengths differ; folding never changes a length.
    return a.size() == b.size() && folded(a) == folded(b);
}

namespace {

std::size_t editDistance(std::string_view a, std::string_view b) {
    // Keeps one row of b.size()+1 costs. `diagonal` holds the previous row's value at j-1 before
    // it is overwritten. "cat" against "cut" gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::optional<std::string> closestName(std::span<const std::string> candidates, std::string_view text) {
    const std::string wanted = folded(text);
    if (wanted.empty()) return std::nullopt;
    // Near enough: a third of the name may be wrong, at least two characters; in a name of three
    // or fewer only one, or "Del" would mean "E".
    const std::size_t limit = wanted.size() <= 3 ? 1 : std::max<std::size_t>(2, wanted.size() / 3);
    const std::string* best = nullptr;
    // Starting one above the limit accepts only distances up to the limit; the strict < keeps the
    // first of equally near candidates.
    std::size_t bestDistance = limit + 1;
    for (const auto& candidate : candidates) {
        const std::size_t d = editDistance(wanted, folded(candidate));
        if (d < bestDistance) {
            bestDistance = d;
            best = &candidate;
        }
    }
    if (best) return *best;
    // Compares folded text: "cap" finds "Caps Lock" when no candidate is near enough by distance.
    for (const auto& candidate : candidates)
        if (folded(candidate).starts_with(wanted)) return candidate;
    return std::nullopt;
}

std::string didYouMean(const std::optional<std::string>& suggestion) {
    return suggestion ? " (did you mean \"" + *suggestion + "\"?)" : std::string();
}

} // namespace tovik::cli
