#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>

// The pixels of `picture` that are not of the colour `key`, as a region in the picture's pixels: the
// part of a skinned window that is shown and hit. The same region as a mask made from the colour with
// Qt's bitmap functions, found in one pass over the picture's rows without the bitmap in between.
QRegion colourKeyMask(const QImage& picture, QColor key);
