#pragma once

#include <QPalette>

class QApplication;

// Qt's own message boxes, file dialogs, colour chooser, menus and tooltips in the skin's colours.
QPalette darkPalette();

// One look for everything the program shows besides its skinned windows: the Fusion style (it draws
// every widget from the palette alone, whatever style the desktop prefers), the dark palette for every
// widget class a desktop theme may colour on its own, and Qt's own dialogs instead of the desktop's,
// which would neither follow the interface language nor the palette.
void applyDarkLook(QApplication& app);
