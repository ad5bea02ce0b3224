#pragma once

#include <cstdint>
#include <vector>

#include "TovikHWI/TovikWindow.h"

namespace tovik::test {

struct PostedMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam = 0;
    bool operator==(const PostedMessage&) const = default;
};

// A window that keeps every message posted to it, in order.
class RecordingWindow : public TovikWindow {
public:
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        posts.push_back({message, wParam, lParam});
    }
    // The values of the WM_TRANSFER_PROGRESS messages.
    std::vector<uintptr_t> progress() const {
        std::vector<uintptr_t> values;
        for (const auto& p : posts)
            if (p.message == WM_TRANSFER_PROGRESS) values.push_back(p.wParam);
        return values;
    }
    std::vector<PostedMessage> posts;
};

} // namespace tovik::test
