#include "backlight/LumarDialogBkLightSettings.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include "device_ops/TransferWorker.h"
#include "facts/KeyboardFacts.h"
#include "skin/BacklightLayout.h"
#include "skin/MessageBox.h"

namespace bl = tovik::layout::backlight;

namespace {

std::optional<QColor> chooseColorFrom(QWidget* parent, const QColor& initial) {
    // Qt's own chooser, which always shows the custom colours, so every colour can be mixed.
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

QColor toColor(const tovik::BacklightArea& area) {
    // Only the low 8 bits of each part reach the keyboard, so only they are shown.
    return QColor(area.Red & 0xff, area.Green & 0xff, area.Blue & 0xff);
}

tovik::BacklightArea toArea(const QColor& c) {
    return {c.red(), c.green(), c.blue()};
}

bool isKeyId(int id) {
    return id >= bl::kFirstKeyId && id <= bl::kLastKeyId;
}

} // namespace

CLumarDialogBkLightSettings::CLumarDialogBkLightSettings(tovik::AppState& state, SkinResources& resources,
                                                         QWidget* owner)
    : SkinWindow(resources, bl::kTableSize, {bl::kBackgroundPicture, bl::kHoverPicture, bl::kSelectedPicture},
                 owner),
      state_(state) {
    setWindowTitle(QStringLiteral("Tovik"));
    services.message = showMessageBox;
    services.chooseColor = chooseColorFrom;
    setupWindow();
    fillControls();
    colorTable_ = state_.areas;
    // The keys open unmarked, so the flags start cleared too: ColorSet colours exactly the keys shown
    // marked.
    state_.areaSelected.fill(false);
}

void CLumarDialogBkLightSettings::fillControls() {
    auto table = controls();
    std::size_t slot = 0;
    for (const auto& row : bl::controls())
        table[slot++] = CSkinControl::fromRow(row);
    int keyIndex = 1;
    for (const auto& rect : bl::keys()) {
        CSkinControl& c = table[slot++];
        c.id = bl::kFirstKeyId - 1 + keyIndex;
        c.tag = keyIndex;
        c.rect = rect;
        for (const std::string_view language : tovik::kLanguages)
            c.setText(std::string(language), QString::fromUtf8(bl::keyName(keyIndex)));
        ++keyIndex;
    }
}

void CLumarDialogBkLightSettings::decorate(QPainter& painter, const CSkinControl& c) {
    if (c.tag <= 0 || c.tag >= tovik::kAreaCount) return;
    // The ring between the key's rectangle and the rectangle grown by the frame width.
    const QColor colour = toColor(colorTable_[static_cast<std::size_t>(c.tag)]);
    const QRect inner = c.qrect();
    const QRect outer = inner.adjusted(-bl::kFrameWidth, -bl::kFrameWidth, bl::kFrameWidth, bl::kFrameWidth);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), bl::kFrameWidth), colour);
    painter.fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), bl::kFrameWidth), colour);
    painter.fillRect(QRect(outer.left(), inner.top(), bl::kFrameWidth, inner.height()), colour);
    painter.fillRect(QRect(inner.right() + 1, inner.top(), bl::kFrameWidth, inner.height()), colour);
}

bool CLumarDialogBkLightSettings::showsHover(const CSkinControl& c) const {
    // The keys' hover picture is their marked look; only commands light up under the pointer.
    return !c.isLabel && c.id < bl::kFirstKeyId;
}

void CLumarDialogBkLightSettings::onCommand(int id) {
    if (isKeyId(id)) {
        toggleKey(id);
        return;
    }
    switch (id) {
    case bl::kClose:
    case bl::kCancel:
        reject();
        return;
    case bl::kRead:
        read();
        return;
    case bl::kSetAll:
        setAll();
        return;
    case bl::kWrite:
        write();
        return;
    case bl::kConfirm:
        confirm();
        return;
    case bl::kDefault:
        setDefault();
        return;
    case bl::kColorSet:
        colorSet();
        return;
    default:
        return;
    }
}

void CLumarDialogBkLightSettings::toggleKey(int id) {
    CSkinControl& key = control(id);
    if (key.id != id || key.tag <= 0 || key.tag >= tovik::kAreaCount) return;
    key.selected = !key.selected;
    state_.areaSelected[static_cast<std::size_t>(key.tag)] = key.selected;
    update();
}

void CLumarDialogBkLightSettings::colorSet() {
    const auto chosen = services.chooseColor(this, QColor(0, 0, 0));
    if (!chosen) return; // the marks stay
    for (int j = 0; j < tovik::kAreaCount; ++j) {
        if (!state_.areaSelected[static_cast<std::size_t>(j)]) continue;
        for (auto& c : controls()) {
            if (c.tag != j) continue;
            c.selected = false;
            break;
        }
        colorTable_[static_cast<std::size_t>(j)] = toArea(*chosen);
    }
    state_.areaSelected.fill(false);
    update();
}

void CLumarDialogBkLightSettings::setAll() {
    const auto chosen = services.chooseColor(this, QColor(0, 0, 0));
    if (!chosen) return;
    colorTable_.fill(toArea(*chosen));
    update();
}

void CLumarDialogBkLightSettings::setDefault() {
    colorTable_.fill(tovik::BacklightArea{0, 0, 0});
    update();
}

void CLumarDialogBkLightSettings::read() {
    if (!services.runTransfer) return;
    const TransferResult result = services.runTransfer(this, tovik::TransferMode::ReadLight);
    // A read that did not end leaves the editor's colours as they were.
    if (result == TransferResult::Ok) colorTable_ = state_.areas;
    showTransferEnd(result);
    update();
}

void CLumarDialogBkLightSettings::write() {
    if (!services.runTransfer) return;
    // The edited colours stay in the model even when the transfer fails.
    state_.areas = colorTable_;
    showTransferEnd(services.runTransfer(this, tovik::TransferMode::WriteLight));
    update();
}

void CLumarDialogBkLightSettings::confirm() {
    state_.areas = colorTable_;
    accept();
}

void CLumarDialogBkLightSettings::showTransferEnd(TransferResult result) {
    // Without the keyboard there is nothing left to edit; the main window tells the removal.
    if (result == TransferResult::Disconnected) {
        reject();
        return;
    }
    if (const auto message = transferEndText(*this, result)) services.message(this, *message);
}

void CLumarDialogBkLightSettings::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press of the double click has been handled already; this event only adds the double click.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const int id = clickHitTest(event->position().toPoint());
    if (!isKeyId(id)) return;
    CSkinControl& key = control(id);
    if (key.tag <= 0 || key.tag >= tovik::kAreaCount) return;
    swallowRelease_ = true;
    key.selected = false;
    state_.areaSelected[static_cast<std::size_t>(key.tag)] = false;
    update();
    auto& entry = colorTable_[static_cast<std::size_t>(key.tag)];
    const QColor initial = toColor(entry);
    const auto chosen = services.chooseColor(this, initial);
    if (!chosen || chosen->rgb() == initial.rgb()) return;
    entry = toArea(*chosen);
    update();
}

void CLumarDialogBkLightSettings::mousePressEvent(QMouseEvent* event) {
    // A release lost to the colour chooser must not cost the next click.
    swallowRelease_ = false;
    SkinWindow::mousePressEvent(event);
}

void CLumarDialogBkLightSettings::mouseReleaseEvent(QMouseEvent* event) {
    if (swallowRelease_ && event->button() == Qt::LeftButton) {
        swallowRelease_ = false;
        event->accept();
        return;
    }
    SkinWindow::mouseReleaseEvent(event);
}
