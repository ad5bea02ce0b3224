#pragma once

#include <QString>

#include "shell/RecoveryProfile.h"

class CLumarDlg;
class SkinWindow;

// What the main window asks and tells about changes that are neither written nor exported.

// Asks before the program ends with unsaved changes: export them first, give them up, or (when
// cancellable) stay. False when the user stays.
bool confirmEnd(CLumarDlg& window, bool cancellable);

// At start-up: offers once the changes that a program that was killed left for recovery.
void offerRecovery(CLumarDlg& window);

// What the window tells when the recovery profile cannot be kept or removed.
QString recoveryFailureText(const SkinWindow& window, const tovik::RecoveryWriter::Failure& failure);
