// tovikctl names keys as the main window draws them; both tables must say the same.
#include <gtest/gtest.h>

#include <string_view>

#include "model/KeyCaptions.h"
#include "skin/MainWindowLayout.h"

namespace {

TEST(KeyCaptions, AreTheMainWindowsKeyCaptions) {
    const auto drawn = tovik::layout::main_window::keys();
    ASSERT_EQ(drawn.size(), tovik::keyCaptions().size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(std::string_view(drawn[i].name), tovik::keyCaptions()[i].caption) << "key " << i + 1;
}

} // namespace
