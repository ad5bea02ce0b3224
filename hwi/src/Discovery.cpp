/*
 * Finds the keyboard among the interfaces listed by the backend that currentBackend returns, then
 * opens it or works out its type. An interface qualifies when its vendor id and interface number
 * match and its product id is in the type table. findKeyboardInterface takes the first such
 * interface in list order, and both openKeyboard and detectPresence rely on it. typeOfInterfaces
 * looks only at the first interface of the vendor. Each operation enumerates afresh.
 */
#include "Discovery.h"

#include <algorithm>

namespace tovik::hwi {

namespace {

constexpr uint16_t kVendorId = 0x0483;
// The keyboard is a composite device; only this interface carries the configuration reports.
constexpr int kKeyboardInterface = 1;

struct ProductType {
    uint16_t productId;
    int type;
};

// Product id to keyboard type; for example 0x4050 gives 3, and an id not listed gives 0.
constexpr ProductType kProductTypes[] = {
    {0x4011, 1}, {0x4021, 2}, {0x4050, 3}, {0x4051, 4}, {0x4052, 5},
};

bool isVendorKeyboardInterface(const HidInterfaceInfo& info) {
    return info.vendorId == kVendorId && info.interfaceNumber == kKeyboardInterface;
}

} // namespace

int keyboardTypeForProduct(uint16_t productId) {
    const auto* entry = std::find_if(std::begin(kProductTypes), std::end(kProductTypes),
                                     [&](const ProductType& p) { return p.productId == productId; });
    return entry == std::end(kProductTypes) ? 0 : entry->type;
}

int findKeyboardInterface(std::span<const HidInterfaceInfo> interfaces) {
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        const auto& info = interfaces[i];
        if (isVendorKeyboardInterface(info) && keyboardTypeForProduct(info.productId) != 0)
            return static_cast<int>(i);
    }
    return -1;
}

int typeOfInterfaces(std::span<const HidInterfaceInfo> interfaces) {
    // Decides on the first interface of the vendor, even when its product is not one of ours.
    const auto it = std::find_if(interfaces.begin(), interfaces.end(), isVendorKeyboardInterface);
    return it == interfaces.end() ? 0 : keyboardTypeForProduct(it->productId);
}

std::unique_ptr<CLumarUtil> openKeyboard(OpenError* why) {
    // NotFound stays when no interface qualifies. error is reset to None before open so that a
    // failed open which leaves it untouched is reported as Other.
    OpenError error = OpenError::NotFound;
    std::unique_ptr<CLumarUtil> util;
    HidBackend& backend = currentBackend();
    const auto interfaces = backend.enumerate();
    const int index = findKeyboardInterface(interfaces);
    if (index >= 0) {
        error = OpenError::None;
        auto transport = backend.open(interfaces[static_cast<std::size_t>(index)].path, error);
        if (transport) {
            error = OpenError::None;
            util = std::make_unique<CLumarUtil>(std::move(transport));
        } else if (error == OpenError::None) {
            error = OpenError::Other;
        }
    }
    // why may be null when the caller wants only the result.
    if (why) *why = error;
    return util;
}

bool detectPresence() {
    return findKeyboardInterface(currentBackend().enumerate()) >= 0;
}

int detectType() {
    return typeOfInterfaces(currentBackend().enumerate());
}

} // namespace tovik::hwi
