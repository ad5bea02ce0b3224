#pragma once

#include <cstdint>

// Qt-free description of the owner-drawn windows: the windows build their control tables from it and
// the skin painter draws their pictures from it, so every rectangle is written once.

namespace tovik::layout {

struct Rect {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

struct Size {
    int width = 0;
    int height = 0;
};

// 0xRRGGBB
using Rgb = uint32_t;

constexpr Rgb rgb(int r, int g, int b) {
    return (static_cast<Rgb>(r) << 16) | (static_cast<Rgb>(g) << 8) | static_cast<Rgb>(b);
}
constexpr int red(Rgb c) {
    return static_cast<int>((c >> 16) & 0xff);
}
constexpr int green(Rgb c) {
    return static_cast<int>((c >> 8) & 0xff);
}
constexpr int blue(Rgb c) {
    return static_cast<int>(c & 0xff);
}

// The colour that makes a window pixel transparent.
inline constexpr Rgb kColourKey = rgb(166, 250, 57);
inline constexpr Rgb kDefaultTextColour = rgb(200, 200, 200);

// How the skin painter draws a control's rectangle in the three pictures.
enum class Look {
    None,       // drawn by the window itself (captions) or not at all
    Button,     // command button face
    HelpButton, // window button "?"
    MinimiseButton,
    CloseButton,
    LanguageButton,
    LayerButton,
    Link,
    Key,
};

// One control: where it is, what it says, how it is drawn.
struct ControlRow {
    int id = -1;
    Rect rect;
    const char* zh = nullptr; // caption for "zh-CN"
    const char* en = nullptr; // caption for "en-US"
    bool isLabel = false;
    int fontIndex = 13;
    Rgb textColor = kDefaultTextColour;
    Look look = Look::None;
    int tag = -1;
    // What a screen reader says for a control without a caption.
    const char* tipZh = nullptr;
    const char* tipEn = nullptr;
};

} // namespace tovik::layout
