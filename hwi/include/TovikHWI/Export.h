#pragma once

// The library is built with hidden visibility; only what is marked here is exported.
#if defined(TOVIKHWI_BUILDING)
#define TOVIKHWI_EXPORT __attribute__((visibility("default")))
#else
#define TOVIKHWI_EXPORT
#endif
