#pragma once

#include <memory>
#include <span>

#include "HidBackend.h"
#include "KeyboardUtil.h"

namespace tovik::hwi {

// The backend that discovery uses now: hidapi unless the virtual keyboard was selected.
HidBackend& currentBackend();
// Makes discovery use this backend from now on; nothing goes back to hidapi. Device selection
// and tests with fake interface lists choose here.
void useBackend(std::shared_ptr<HidBackend> backend);

// Keyboard type 1 to 5 for a product identifier, 0 when it is not one of ours.
int keyboardTypeForProduct(uint16_t productId);

// The three operations built on the one search over the backend's interface list.
std::unique_ptr<CLumarUtil> openKeyboard(OpenError* why = nullptr);
bool detectPresence();
int detectType();

// The same rules over a given list, so they can be checked without devices.
// Index of the interface that openKeyboard and the presence test choose, or -1.
int findKeyboardInterface(std::span<const HidInterfaceInfo> interfaces);
// Keyboard type decided by the type test over the list (0 when none).
int typeOfInterfaces(std::span<const HidInterfaceInfo> interfaces);

} // namespace tovik::hwi
