#pragma once

#include <QString>
#include <optional>

class CSkinWindow;

// How a transfer behind the progress window ended.
enum class TransferResult { Ok, Cancelled, Failed, Busy };

// What a window tells when another transfer still holds the keyboard.
QString busyText(const CSkinWindow& window);

// What the window tells the user when a transfer has ended, in its language; nothing after a cancel.
std::optional<QString> transferEndText(const CSkinWindow& window, TransferResult result);
