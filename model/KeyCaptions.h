#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "facts/KeyCaptions.h"

// Looking keys up by their captions (the table is in facts/KeyCaptions.h).
namespace tovik {

// KeyId 1 first.
std::span<const KeyCaption> keyCaptions();
// Empty for a KeyId outside 1..kKeyCount.
std::string_view keyCaption(int32_t keyId);
std::string_view keyName(int32_t keyId);

} // namespace tovik
