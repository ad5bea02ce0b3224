#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/AppState.h"

namespace tovik {

// What differs between two configurations, one line each: the keys of both layers ("top layer,
// F1 (2): F1 → Mute"), then the catalogues' entries matched by name, then the backlight colours.
// `firstName` and `secondName` name the two sides where an entry is only in one of them. Lists'
// view state does not count. In English unless `language` is kChinese; tovikctl diff prints the
// English lines.
std::vector<std::string> configurationDifferences(const AppState& first, const AppState& second,
                                                  const std::string& firstName, const std::string& secondName,
                                                  std::string_view language = kEnglish);

} // namespace tovik
