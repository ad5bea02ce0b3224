#pragma once

// What every part of the program knows about the keyboard and the interface: how many keys and
// layers there are, how slots are numbered, the words for the layers and the two interface
// languages. A leaf: it includes nothing of the project, and every folder may include it.

#include <array>
#include <cstdint>
#include <string_view>

namespace tovik {

// Keys are numbered 1..84 (KeyId); 0 carries no key.
inline constexpr int32_t kKeyCount = 84;
// Layer (Level) 0 is the top layer, 1 the Fn layer.
inline constexpr int32_t kLayerCount = 2;
// The program's slots: 2 * KeyId + Level for KeyId 0..84, so slots 0 and 1 carry no key.
inline constexpr int32_t kSlotCount = 2 * (kKeyCount + 1);
// The keyboard's key table: (Level * 84) + KeyId - 1, both layers, 168 slots.
inline constexpr int32_t kKeyboardSlotCount = kKeyCount * kLayerCount;

inline constexpr int32_t programSlot(int32_t keyId, int32_t level) {
    return 2 * keyId + level;
}

// The interface languages, as stored in the settings and profiles.
inline constexpr std::string_view kChinese = "zh-CN";
inline constexpr std::string_view kEnglish = "en-US";
inline constexpr std::array<std::string_view, 2> kLanguages{kChinese, kEnglish};

// Words in both languages; English for "en-US", Chinese for anything else.
struct Words {
    std::string_view chinese;
    std::string_view english;
    constexpr std::string_view in(std::string_view language) const {
        return language == kEnglish ? english : chinese;
    }
};

// The layers by Level, as a caption ("Top layer") and inside a sentence ("on the top layer").
inline constexpr std::array<Words, kLayerCount> kLayerWords{Words{"顶层", "Top layer"},
                                                            Words{"Fn层", "Fn layer"}};
inline constexpr std::array<Words, kLayerCount> kLayerWordsInSentence{Words{"顶层", "top layer"},
                                                                      Words{"Fn层", "Fn layer"}};

// Rows the editor's catalogue lists show (and the lists they start with): combinations,
// macros, emulations.
inline constexpr int32_t kComboViewRows = 5;
inline constexpr int32_t kMacroViewRows = 7;
inline constexpr int32_t kEmulationViewRows = 7;

} // namespace tovik
