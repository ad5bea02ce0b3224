#pragma once

#include "skin/TransferEnd.h"

class CLumarDlg;

// The main window's transfers with the keyboard and what their ends tell the document and the user.

// Writes the key settings; a key the keyboard cannot take is told before anything is sent.
void writeKeysCommand(CLumarDlg& window);
// Reads the key settings and the backlight as one undoable step.
void readKeyboardCommand(CLumarDlg& window);
// Loads a copy of what the keyboard held as one undoable step and, when the user confirms, writes it.
void restoreKeyboardCopyCommand(CLumarDlg& window);
// Tells how a transfer ended, after a removal that cut it short has been told.
void showTransferEnd(CLumarDlg& window, TransferResult result);
