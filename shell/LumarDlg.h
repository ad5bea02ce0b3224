#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "TovikHWI/LumarHWI.h"
#include "device_ops/KeyboardCopies.h"
#include "device_ops/TransferWorker.h"
#include "model/AppState.h"
#include "model/ConfigurationHistory.h"
#include "model/Document.h"
#include "shell/ManualLocation.h"
#include "skin/SkinWindow.h"
#include "skin/TransferEnd.h"

class QMenu;
class QSystemTrayIcon;
class DeviceMonitor;
class MainWindowTray;
namespace tovik {
class RecoveryWriter;
}

// The main window: the keyboard picture with one control per key, the commands along the top, the
// layer switch, and the window buttons. It shows the document and sends the commands to it.
class CLumarDlg : public SkinWindow, private tovik::DocumentObserver {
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

    tovik::Document& document() { return document_; }
    // The manual for the current language (the other language's when it is missing), and where it
    // was looked for.
    tovik::help::ManualLocation helpLocation() const;

    // Runs a transfer through the progress window and reports its end; nullopt when no progress window
    // is connected yet.
    std::optional<TransferResult> runTransfer(tovik::TransferMode mode);
    // Called on every device arrival or removal.
    void onDeviceChange();
    // After a modal window: a removal that cut its transfer short is told now.
    void afterModalWindow();
    // The tray icon, made when first needed: only a window hidden to the tray shows it.
    QSystemTrayIcon* trayIcon();

    // Whether the configuration shown differs from the one last written, read, exported or imported.
    bool hasUnsavedChanges() const { return document_.hasUnsavedChanges(); }
    const tovik::ConfigurationHistory& history() const { return document_.history(); }
    void undo() { document_.undo(); }
    void redo() { document_.redo(); }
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
    void documentChanged() override { update(); }
    void fillControls();
    void switchLanguage();
    void switchLayer();
    void showHelp();
    void exitProgram();
    void editKey(int keyIndex);
    // A window that may change the configuration, as one undo step.
    void openEditing(const std::function<void(CLumarDlg&)>& open, const char* chinese, const char* english);

    tovik::AppState& state_;
    CLumarHWI& device_;
    tovik::Document document_;
    MainWindowTray* tray_ = nullptr;
    DeviceMonitor* monitor_ = nullptr;
    bool endingForRemoval_ = false;
    bool endConfirmed_ = false;
    // Declared after the document, so that it goes first.
    std::unique_ptr<tovik::RecoveryWriter> recovery_;
};
