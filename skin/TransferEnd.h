#pragma once

#include <QString>
#include <optional>

class SkinWindow;

// How a transfer behind the progress window ended.
// Refused: the keyboard cannot take the configuration and nothing was sent. Disconnected: the keyboard
// went during the transfer; the main window tells it.
enum class TransferResult { Ok, Cancelled, Failed, Busy, Refused, Disconnected };

// What a window tells when another transfer still holds the keyboard.
QString busyText(const SkinWindow& window);

// What the main window tells when the keyboard has gone, with a line when a transfer did not finish.
QString disconnectedText(const SkinWindow& window, bool transferCut);

// What the window tells the user when a transfer has ended, in its language; nothing after a cancel or
// a disconnection, which the main window tells.
std::optional<QString> transferEndText(const SkinWindow& window, TransferResult result);
