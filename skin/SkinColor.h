#pragma once

#include <QColor>

#include "skin/SkinLayout.h"

// A colour of the layout tables as Qt draws it.
inline QColor toColor(tovik::layout::Rgb c) {
    return QColor(tovik::layout::red(c), tovik::layout::green(c), tovik::layout::blue(c));
}
