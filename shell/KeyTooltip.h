#pragma once

#include <QString>
#include <string>

#include "model/AppState.h"

// What a key of the main window does, in the language's words: name, layer, function.
QString keyTooltipText(const tovik::AppState& state, int keyIndex, int layer, const std::string& language);

// What a change of a key slot is called in the undo menu: "F2 宏" / "F2 macro".
std::string keyChangeText(const tovik::AppState& state, int keyIndex, int layer, const std::string& language);
