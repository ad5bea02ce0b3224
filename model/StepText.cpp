/*
 * Writes and reads the texts that stand for macro steps: delay labels, key steps with a direction
 * arrow, and numbers a user types. Delay labels have two readers. delayOfLabel accepts only the
 * exact form delayLabel writes, while readsAsDelay and sentDelayOf read the looser form used when
 * a list is sent. All number parsing goes through digitsFrom, which saturates instead of
 * overflowing.
 */
#include "model/StepText.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace tovik {

namespace {

constexpr std::string_view kDelayOpen = "[";
constexpr std::string_view kDelayClose = " ms]";
constexpr int64_t kMaxNumber = std::numeric_limits<int32_t>::max();

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool isSpace(char32_t c) {
    // White space here is the space and the control characters from tab through carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decodes UTF-8 leniently: a byte that starts no valid sequence stands for itself, so every text
// has a definite character count.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
        // 4, and anything else 0 for a byte that starts no sequence.
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A stray lead byte, or a sequence cut off by the end of the text, is kept as one
        // character of that byte's value.
        if (len == 0 || i + len > s.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (t & 0x3F);
        }
        // On a bad continuation byte only the lead byte is emitted, and decoding resumes at the
        // very next byte.
        if (!ok) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

// Digits from `i` up to `end` or the first other character, saturated at the 32-bit maximum.
template <typename Text> int32_t digitsFrom(const Text& text, std::size_t i, std::size_t end) {
    int64_t value = 0;
    for (; i < end && isDigit(static_cast<char32_t>(text[i])); ++i)
        value = std::min(value * 10 + (static_cast<char32_t>(text[i]) - '0'), kMaxNumber);
    return static_cast<int32_t>(value);
}

} // namespace

std::string delayLabel(int32_t milliseconds) {
    return std::string(kDelayOpen) + std::to_string(milliseconds) + std::string(kDelayClose);
}

std::optional<int32_t> delayOfLabel(std::string_view text) {
    if (!text.starts_with(kDelayOpen) || !text.ends_with(kDelayClose)) return std::nullopt;
    const std::size_t end = text.size() - kDelayClose.size();
    // A label with no digits, "[ ms]", is refused.
    if (end <= kDelayOpen.size()) return std::nullopt;
    for (std::size_t i = kDelayOpen.size(); i < end; ++i)
        if (!isDigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    return digitsFrom(text, kDelayOpen.size(), end);
}

bool isDelayLabel(std::string_view text) {
    return delayOfLabel(text).has_value();
}

bool readsAsDelay(std::string_view text) {
    // Looser than isDelayLabel: "x ms]" and "[50 ms] A" both count as delays.
    return text.find("ms]") != std::string_view::npos;
}

int32_t sentDelayOf(std::string_view text) {
    const std::u32string chars = decodeUtf8(text);
    // Five characters or fewer leave no digits to read, so "[ ms]" gives 0.
    if (chars.size() <= 5) return 0;
    // The window starts after the first character and is length - 5 characters long. "[50 ms]" has
    // 7 characters, so characters 1 and 2, "50", are read.
    const std::size_t end = 1 + (chars.size() - 5);
    std::size_t i = 1;
    while (i < end && isSpace(chars[i]))
        ++i;
    return digitsFrom(chars, i, end);
}

int32_t typedNumber(std::string_view text) {
    std::size_t i = 0;
    // Bytes go through unsigned char so that bytes above 0x7F never match the white-space range.
    while (i < text.size() && isSpace(static_cast<unsigned char>(text[i])))
        ++i;
    return digitsFrom(text, i, text.size());
}

KeyStep keyStepOf(std::string_view item) {
    // The press suffix is tried first. The returned label is a view into `item`, so it is valid
    // only while that text lives; "A  ↓↓" gives "A" and Press.
    for (const auto& [suffix, direction] :
         {std::pair{kPressSuffix, StepDirection::Press}, std::pair{kReleaseSuffix, StepDirection::Release}})
        if (item.ends_with(suffix)) return {item.substr(0, item.size() - suffix.size()), direction};
    return {item, StepDirection::None};
}

std::string keyStepLabel(std::string_view label, StepDirection direction) {
    std::string text(label);
    if (direction == StepDirection::Press) text += kPressSuffix;
    if (direction == StepDirection::Release) text += kReleaseSuffix;
    return text;
}

} // namespace tovik
