#pragma once

#include "TovikHWI/LumarHWI.h"
#include "model/AppState.h"
#include "shell/LumarDlg.h"

class SkinResources;

// The windows the main window opens, each modal over it: the progress window for a transfer, the key
// assignment editor, the backlight editor, the firmware window and the list of keyboard copies.
CLumarDlg::Hooks childWindows(tovik::AppState& state, CLumarHWI& device, SkinResources& resources);
