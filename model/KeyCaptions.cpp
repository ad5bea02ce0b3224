#include "model/KeyCaptions.h"

namespace tovik {

namespace {

// Keys are looked up by name, so no two may share one.
constexpr bool namesAreUnique() {
    for (std::size_t i = 0; i < kKeyCaptions.size(); ++i)
        for (std::size_t j = i + 1; j < kKeyCaptions.size(); ++j)
            if (kKeyCaptions[i].name == kKeyCaptions[j].name) return false;
    return true;
}
static_assert(namesAreUnique());

} // namespace

std::span<const KeyCaption> keyCaptions() {
    return kKeyCaptions;
}

std::string_view keyCaption(int32_t keyId) {
    if (keyId < 1 || keyId > kKeyCount) return {};
    return kKeyCaptions[static_cast<std::size_t>(keyId - 1)].caption;
}

std::string_view keyName(int32_t keyId) {
    if (keyId < 1 || keyId > kKeyCount) return {};
    return kKeyCaptions[static_cast<std::size_t>(keyId - 1)].name;
}

} // namespace tovik
