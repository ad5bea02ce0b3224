/*
 * Fills the main window's hooks with lambdas that each build one modal window over the owner, run
 * it with exec and return only when it closes. Every lambda captures the state, device and
 * resources by reference, so all three must outlive the returned hooks. Transfers started from the
 * main window, the backlight editor and the firmware dialog all go through runProgressTransfer.
 */
#include "shell/ChildWindows.h"

#include "backlight/LumarDialogBkLightSettings.h"
#include "backups/RestoreWindow.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "progress/LumarDialogProgress.h"
#include "shell/DesktopDialogs.h"
#include "shell/LumarApp.h"

CLumarDlg::Hooks childWindows(tovik::AppState& state, CLumarHWI& device, SkinResources& resources) {
    CLumarDlg::Hooks hooks;
    // The setting is read at each call, so a change made in the command menu counts for the next
    // transfer.
    hooks.runTransfer = [&state, &resources](CLumarDlg& owner, tovik::TransferMode mode) {
        return runProgressTransfer(&owner, state, resources, mode, {}, CLumarApp::readBeforeFirstWrite());
    };
    hooks.openKeyEditor = [&state, &device, &resources](CLumarDlg& owner) {
        CLumarDialogKeyMapSettings editor(state, device, resources, &owner);
        editor.exec();
    };
    hooks.openBacklightEditor = [&state, &resources](CLumarDlg& owner) {
        CLumarDialogBkLightSettings editor(state, resources, &owner);
        // The editor's own transfers use the same progress window, but parented to the editor
        // instead of the main window.
        editor.services.runTransfer = [&state, &resources](QWidget* parent, tovik::TransferMode mode) {
            return runProgressTransfer(parent, state, resources, mode, {}, CLumarApp::readBeforeFirstWrite());
        };
        editor.exec();
    };
    hooks.openFirmwareDialog = [&state, &device, &resources](CLumarDlg& owner) {
        CLumarDialogFirmwareUpdate dialog(state, device, resources, &owner);
        dialog.readBeforeFirstWrite = CLumarApp::readBeforeFirstWrite();
        dialog.services.ask = askQuestion;
        // This transfer works on the job state the firmware dialog passes in instead of the
        // captured state, and leaves the remaining arguments at their defaults.
        dialog.services.runTransfer = [&resources](QWidget* parent, tovik::AppState& job,
                                                   tovik::TransferMode mode) {
            return runProgressTransfer(parent, job, resources, mode);
        };
        dialog.exec();
    };
    hooks.chooseKeyboardCopy = [&state, &resources](CLumarDlg& owner) {
        return chooseKeyboardCopy(&owner, state, resources);
    };
    return hooks;
}
