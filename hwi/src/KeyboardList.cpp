#include "TovikHWI/KeyboardList.h"

#include "Discovery.h"

std::vector<KeyboardInterface> ListKeyboards() {
    using namespace tovik::hwi;
    std::vector<KeyboardInterface> found;
    auto interfaces = currentBackend().enumerate();
    // The same rule that opening uses, applied to what is left after each match.
    std::span<const HidInterfaceInfo> rest(interfaces);
    for (int i = findKeyboardInterface(rest); i >= 0; i = findKeyboardInterface(rest)) {
        const auto& info = rest[static_cast<std::size_t>(i)];
        found.push_back({info.path, info.productId, keyboardTypeForProduct(info.productId)});
        rest = rest.subspan(static_cast<std::size_t>(i) + 1);
    }
    return found;
}
