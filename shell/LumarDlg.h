#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "TovikHWI/LumarHWI.h"
#include "TovikHWI/OpenError.h"
#include "device_ops/KeyboardCopies.h"
#include "device_ops/TransferWorker.h"
#include "model/AppState.h"
#include "model/ConfigurationHistory.h"
#include "shell/ManualLocation.h"
#include "skin/SkinWindow.h"
#include "skin/TransferEnd.h"

class QSystemTrayIcon;
class QMenu;
class DeviceMonitor;
namespace tovik {
class RecoveryWriter;
}

// The main window: the keyboard picture with one control per key, the commands along the top, the
// layer switch, and the window buttons.
class CLumarDlg : public SkinWindow {
    Q_OBJECT
public:
    // The windows the main window opens; tests replace them. An empty one makes its command do nothing.
    struct Hooks {
        // Runs the progress window with a transfer mode (write keys, read keys and backlight).
        std::function<TransferResult(CLumarDlg& owner, tovik::TransferMode mode)> runTransfer;
        // The key assignment editor on slot 2 * currentKeyId + currentLayer.
        std::function<void(CLumarDlg& owner)> openKeyEditor;
        std::function<void(CLumarDlg& owner)> openBacklightEditor;
        std::function<void(CLumarDlg& owner)> openFirmwareDialog;
        // The window listing the copies of what the keyboard held; the copy chosen to restore.
        std::function<std::optional<tovik::KeyboardCopy>(CLumarDlg& owner)> chooseKeyboardCopy;
    };

    // What the window asks of the desktop; tests replace these.
    struct Services {
        std::function<void(QWidget* parent, const QString& text)> message;
        // The profile file dialog; an empty path when cancelled.
        std::function<QString(bool save)> chooseProfilePath;
        std::function<bool(const QUrl& url)> openUrl;
        // The folder of the program's own file, where the help is looked for first.
        std::function<QString()> programFolder;
        std::function<bool()> trayAvailable;
        // A question with its buttons; the index of the one chosen, -1 when the box was closed.
        std::function<int(QWidget* parent, const QString& text, const QStringList& buttons)> ask;
    };

    CLumarDlg(tovik::AppState& state, CLumarHWI& device, SkinResources& resources, QWidget* parent = nullptr);
    ~CLumarDlg() override;

    // Opens the keyboard and builds the window; false (after telling the user) when the program must end.
    bool initialise();

    Hooks hooks;
    Services services;

    // The texts the window shows for an open failure, in both languages.
    static QString openFailureText(tovik::hwi::OpenError error);
    // The manual for the current language (the other language's when it is missing), and where it
    // was looked for.
    tovik::help::ManualLocation helpLocation() const;

    // Runs a transfer through the progress window and reports its end; nullopt when no progress window
    // is connected yet.
    std::optional<TransferResult> runTransfer(tovik::TransferMode mode);
    // Called on every device arrival or removal.
    void onDeviceChange();
    // The tray icon, made when first needed: only a window hidden to the tray shows it.
    QSystemTrayIcon* trayIcon();

    // Whether the configuration shown differs from the one last written, read, exported or imported.
    bool hasUnsavedChanges() const { return unsaved_; }
    const tovik::ConfigurationHistory& history() const { return history_; }
    void undo();
    void redo();
    // The tooltip of a key control on the shown layer.
    QString keyTooltip(int keyIndex) const;
    // A key reads as what it does on the current layer, in the tooltip's words.
    QString accessibleDescription(const CSkinControl& c) const override;
    // Every way of closing the window asks first when there are unsaved changes.
    void reject() override;
    // Returns once the recovery profile on disk matches the configuration.
    void waitForRecovery();
    // Loads a copy of what the keyboard held as an undoable change and, when the user confirms, writes it.
    void restoreKeyboardCopy();
    // The command menu (also the context menu); the caller shows it.
    QMenu* commandMenu();

protected:
    void preparePaint() override;
    void onCommand(int id) override;
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintOverlay(QPainter& painter) override;
    bool event(QEvent* event) override;

private:
    void fillControls();
    void prepareTray();
    void switchLanguage();
    void switchLayer();
    void showHelp();
    void minimiseToTray();
    void exitProgram();
    void exportProfile();
    void importProfile();
    void showTransferEnd(TransferResult result);
    void afterModalWindow();
    // After anything that may change the configuration: records an undo step, follows the mark
    // and the recovery profile.
    void changed(const tovik::Configuration& before, const std::string& chinese, const std::string& english);
    // A profile file holds the configuration (export, import).
    void markSaved();
    // The keyboard holds it as well (write, read).
    void markWritten();
    void followSavedState(const tovik::ConfigurationChange* change = nullptr, int side = 1);
    // Asks before the program ends with unsaved changes; false when the user stays.
    bool confirmEnd(bool cancellable);
    void offerRecovery();

    tovik::AppState& state_;
    CLumarHWI& device_;
    QSystemTrayIcon* tray_ = nullptr;
    DeviceMonitor* monitor_ = nullptr;
    bool endingForRemoval_ = false;
    bool endConfirmed_ = false;
    bool unsaved_ = false;        // neither written to the keyboard nor exported: the exit question asks
    bool keyboardBehind_ = false; // the keyboard does not hold this configuration: the mark on Update
    tovik::Configuration saved_;
    tovik::Configuration written_;
    tovik::ConfigurationHistory history_;
    std::unique_ptr<tovik::RecoveryWriter> recovery_;
};
