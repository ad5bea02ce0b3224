// The rows tovikctl's row:N names are the rows the backlight editor's keyboard picture shows.
#include <gtest/gtest.h>

#include "model/AppState.h"
#include "model/BacklightChoices.h"
#include "skin/BacklightLayout.h"

using namespace tovik;

// Walks keyRows in order: each row must start right after the previous one ends, all its keys must
// share the top of its first key in the picture, that top must lie below the previous row's, and
// together the rows must cover keys 1 to kKeyCount. Keys are numbered from 1, so key k is keys[k -
// 1].
TEST(BacklightChoices, RowsAreThePicturesRowsInOrder) {
    const auto keys = layout::backlight::keys();
    int32_t next = 1;
    int previousTop = -1;
    for (const KeyRow& row : keyRows()) {
        EXPECT_EQ(row.firstKey, next);
        const int top = keys[static_cast<std::size_t>(row.firstKey - 1)].top;
        EXPECT_GT(top, previousTop);
        for (int32_t key = row.firstKey; key <= row.lastKey; ++key)
            EXPECT_EQ(keys[static_cast<std::size_t>(key - 1)].top, top) << "key " << key;
        previousTop = top;
        next = row.lastKey + 1;
    }
    EXPECT_EQ(next, kKeyCount + 1);
}

// Known names give their colour, a misspelling gives nothing, every listed colour's name comes
// back from colourName, and an unlisted colour has no name.
TEST(BacklightChoices, NamedColoursAreFoundByNameAndBack) {
    EXPECT_EQ(namedColour("Orange"), (BacklightArea{255, 128, 0}));
    EXPECT_EQ(namedColour("off"), (BacklightArea{0, 0, 0}));
    EXPECT_FALSE(namedColour("oragne"));
    for (const auto& c : namedColours())
        EXPECT_EQ(colourName(c.colour), c.name);
    EXPECT_FALSE(colourName({1, 2, 3}));
}
