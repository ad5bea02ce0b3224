#pragma once

#include <span>

#include "model/Document.h"
#include "skin/SkinControl.h"

class QPainter;

// The marks the main window draws over its skin: a dot on the write command while the keyboard does
// not hold the configuration, and a thin bar under each key that does something else than the
// keyboard's default on the shown layer.
void paintMainWindowMarks(QPainter& painter, std::span<const CSkinControl> controls,
                          const tovik::Document& document);
