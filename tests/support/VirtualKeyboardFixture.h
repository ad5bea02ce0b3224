#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"
#include "model/AppState.h"

namespace tovik::test {

// The model with its key tables and a device open on a fresh virtual keyboard; the real backend is
// selected again afterwards.
class VirtualKeyboardFixture : public ::testing::Test {
protected:
    void TearDown() override {
        device.__closeDev();
        SelectHidapi();
    }

    // A new virtual keyboard with `options`, the device open on it, the model pointing at the device.
    void useKeyboard(const std::string& options) {
        device.__closeDev();
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        keyboard = CurrentVirtualKeyboard();
        ASSERT_TRUE(device.__createDev());
        state.buildKeyTables();
        state.device = &device;
    }

    AppState state;
    CLumarHWI device;
    std::shared_ptr<VirtualKeyboardControl> keyboard;
};

} // namespace tovik::test
