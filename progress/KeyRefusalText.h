#pragma once

#include <QString>

#include "device_ops/KeyRefusal.h"

class SkinWindow;

// Why a configuration was not sent, in the window's language: the key, its layer and the reason.
QString keyRefusalText(const SkinWindow& window, const tovik::KeyRefusal& refusal);
