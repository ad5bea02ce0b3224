#pragma once

#include <QColor>
#include <array>
#include <functional>
#include <optional>

#include "device_ops/TransferWorker.h"
#include "model/AppState.h"
#include "skin/SkinWindow.h"
#include "skin/TransferEnd.h"

// The backlight editor: the keyboard with a colour frame around every key. The user marks keys and
// colours them, colours one key by double-clicking it, colours or clears all keys, reads the colours
// from the keyboard and writes them to it. The colours go back to the model on Confirm or Write.
class CLumarDialogBkLightSettings : public SkinWindow {
    Q_OBJECT
public:
    using ColorTable = std::array<tovik::BacklightArea, tovik::kAreaCount>;

    // What the editor asks of the desktop and of the progress window; tests replace these.
    struct Services {
        std::function<void(QWidget* parent, const QString& text)> message;
        // The colour chooser, opened with an initial colour; nothing when cancelled.
        std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> chooseColor;
        // Runs a backlight transfer behind the progress window; whoever opens the editor connects it.
        std::function<TransferResult(QWidget* parent, tovik::TransferMode mode)> runTransfer;
    };

    CLumarDialogBkLightSettings(tovik::AppState& state, SkinResources& resources, QWidget* owner = nullptr);

    Services services;

    // The editor's working copy of the colours, entry i for key index i.
    const ColorTable& colorTable() const { return colorTable_; }

protected:
    void decorate(QPainter& painter, const CSkinControl& c) override;
    bool showsHover(const CSkinControl& c) const override;
    bool clickConsidersLabels() const override { return true; }
    void onCommand(int id) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fillControls();
    void toggleKey(int id);
    void colorSet();
    void setAll();
    void setDefault();
    void read();
    void write();
    void confirm();
    void showTransferEnd(TransferResult result);

    tovik::AppState& state_;
    ColorTable colorTable_{};
    // The release that ends a double click on a key would mark the key again right after the double
    // click unmarked it.
    bool swallowRelease_ = false;
};
