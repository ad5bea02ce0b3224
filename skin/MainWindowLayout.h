#pragma once

#include <span>

#include "facts/KeyboardFacts.h"
#include "skin/SkinLayout.h"

// The main window: its pictures, its command controls, its keyboard and its labels.
namespace tovik::layout::main_window {

inline constexpr int kBackgroundPicture = 101;
inline constexpr int kHoverPicture = 102;
inline constexpr int kSelectedPicture = 103;
inline constexpr Size kSize{1280, 600};
inline constexpr int kTableSize = 106;

// Command ids.
inline constexpr int kLanguage = 85;
inline constexpr int kHelp = 87;
inline constexpr int kMinimise = 88;
inline constexpr int kExit = 89;
inline constexpr int kExport = 90;
inline constexpr int kImport = 91;
inline constexpr int kDefault = 92;
inline constexpr int kWriteKeys = 93;
inline constexpr int kBacklight = 94;
inline constexpr int kReadKeyboard = 95; // carried by no control
inline constexpr int kFirmware = 96;     // carried by no control
inline constexpr int kLayer = 97;
inline constexpr int kWebLink = 99;
inline constexpr int kFirstKeyId = 100; // id = 99 + key index

// Label ids.
inline constexpr int kTopLayerCaption = 75; // "Fn层": shown while the top layer is shown
inline constexpr int kFnLayerCaption = 76;  // "顶层": shown while the Fn layer is shown
inline constexpr int kVersionText = 80;

using tovik::kKeyCount;

inline constexpr const char* kWebAddress = "https://tovik.example.org";

struct KeyRow {
    const char* name;
    Rect rect;
};

// Command controls in table order.
std::span<const ControlRow> commands();
// The keys; entry i is key index i + 1, named by its caption (facts/KeyCaptions.h).
std::span<const KeyRow> keys();
// Labels in table order, after the keys.
std::span<const ControlRow> labels();

} // namespace tovik::layout::main_window
