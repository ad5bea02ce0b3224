#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TovikHWI/Export.h"

// One keyboard interface that the library would talk to.
struct KeyboardInterface {
    std::string path;
    uint16_t productId = 0;
    int type = 0; // keyboard type 1 to 5
};

// Every present configuration interface of our keyboards, in discovery order; the first
// is the one CLumarHWI opens.
TOVIKHWI_EXPORT std::vector<KeyboardInterface> ListKeyboards();
