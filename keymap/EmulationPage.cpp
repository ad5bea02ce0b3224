// Page 3: emulations, up to six keys typed one after another with one interval.

#include <QLineEdit>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/EditorLimits.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using tovik::ViewList;

namespace {

constexpr std::size_t kMaxEmuKeys = tovik::kMaxEmulationKeys;

} // namespace

void CLumarDialogKeyMapSettings::onEmulationClick(int id) {
    switch (id) {
    case km::kRecordEmu: {
        if (!startCapture(Capture::Emu)) return;
        addEntryToRecordInto(3);
        const int delay = emuContent_.Delay;
        emuContent_.clear();
        emuContent_.Delay = delay;
        setBarRange(contentBar_, 0, 7);
        update();
        return;
    }
    case km::kNewEmu:
        newEntry();
        return;
    case km::kDeleteEmu:
        if (!emus_.empty()) deleteEntry();
        return;
    default:
        return;
    }
}

void CLumarDialogKeyMapSettings::emuKeyCaptured(const tovik::keymap::CapturedKey& key) {
    auto& down = keyDown_[static_cast<std::size_t>(key.vk & 0xff)];
    if (key.release != down) return;
    down = !down;
    if (key.release) return;
    if (emuContent_.size() >= kMaxEmuKeys || key.code == lastCode_) return;
    emuContent_.setItem(static_cast<int32_t>(emuContent_.size()), state_.labelForCode(key.code, false));
    contentBar_->changeRange(1);
    paintRows(3);
    repaintRows(341, 349);
}

void CLumarDialogKeyMapSettings::prepareEmulationPage() {
    paintRows(3);
    showBoxValues();
}
