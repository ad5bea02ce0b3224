/*
 * Shows a modal list of the keyboard copies that the store lists for the current device type, kept
 * in the order it gives them. Each row change loads the chosen copy into a scratch AppState cloned
 * from the current one and fills the lower pane with the differences from the current
 * configuration. Restore is enabled only while a loaded copy is shown. Accepting records that copy
 * in chosen_, which chooseKeyboardCopy returns. Every text is Chinese unless the resources'
 * language is English.
 */
#include "backups/RestoreWindow.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "facts/KeyboardFacts.h"
#include "model/ConfigurationDiff.h"

namespace {

constexpr int kTitleFont = 16;
constexpr int kTextFont = 13;

// QDateTime takes milliseconds since the epoch, so the time point is converted to that first. It
// is shown in local time to the second.
QString timeText(std::chrono::system_clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

RestoreWindow::RestoreWindow(const tovik::AppState& current, SkinResources& resources, QWidget* parent,
                             tovik::KeyboardCopies store)
    : QDialog(parent), current_(current), resources_(resources), copies_(store.list(current.deviceType)) {
    setWindowTitle(text("恢复以前的键盘配置", "Restore an earlier keyboard configuration"));
    setModal(true);
    resize(720, 480);

    auto* title = new QLabel(text("恢复以前的键盘配置", "Restore an earlier keyboard configuration"), this);
    title->setFont(resources.fontEntry(kTitleFont));
    auto* hint =
        new QLabel(copies_.empty() ? text("还没有保存任何键盘配置的副本。每次写入或读取键盘后都会保存一份。",
                                          "No copies of the keyboard's configuration are kept yet. One "
                                          "is kept after every write to the keyboard and every read.")
                                   : text("每次写入或读取键盘后保存的副本，最新的在前。选择一个副本，查看它"
                                          "与当前配置的不同之处。",
                                          "The copies kept after every write to the keyboard and every "
                                          "read, newest first. Choose one to see how it differs from "
                                          "the current configuration."),
                   this);
    hint->setWordWrap(true);
    hint->setFont(resources.fontEntry(kTextFont));

    list_ = new QListWidget(this);
    list_->setFont(resources.fontEntry(kTextFont));
    list_->setAccessibleName(text("副本", "Copies"));
    for (const auto& copy : copies_) {
        list_->addItem(timeText(copy.time) + QStringLiteral("    ") +
                       QString::fromUtf8(tovik::copyReasonText(copy.reason, resources.language())));
    }
    differences_ = new QPlainTextEdit(this);
    differences_->setReadOnly(true);
    differences_->setFont(resources.fontEntry(kTextFont));
    differences_->setAccessibleName(text("与当前配置的不同", "Differences from the current configuration"));
    differences_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(text("恢复…", "Restore…"), QDialogButtonBox::AcceptRole);
    buttons->addButton(text("关闭", "Close"), QDialogButtonBox::RejectRole);
    // Restore stays off until showDifferences has loaded a copy, so a copy that cannot be read can
    // never be accepted.
    restore_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const int row = list_->currentRow();
        // currentRow is -1 when nothing is selected, and the accept then does nothing.
        if (row < 0 || row >= static_cast<int>(copies_.size())) return;
        chosen_ = copies_[static_cast<std::size_t>(row)];
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, &RestoreWindow::showDifferences);
    // A double-click acts through the button's click, which does nothing while Restore is
    // disabled.
    connect(list_, &QListWidget::itemDoubleClicked, restore_, &QPushButton::click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(hint);
    // The stretch factors 2 and 3 give the differences pane three fifths of any spare height.
    layout->addWidget(list_, 2);
    layout->addWidget(differences_, 3);
    layout->addWidget(buttons);
    // Selecting row 0 emits currentRowChanged, so the newest copy's differences appear at once.
    // With no copies, the pane stays empty and Restore stays off.
    if (!copies_.empty()) list_->setCurrentRow(0);
}

QString RestoreWindow::text(const char* zh, const char* en) const {
    // Every language other than English gets the Chinese text.
    return QString::fromUtf8(resources_.language() == tovik::kEnglish ? en : zh);
}

void RestoreWindow::showDifferences(int row) {
    // Disabled first so that each early return below leaves Restore off; only a successful load
    // turns it back on.
    restore_->setEnabled(false);
    if (row < 0 || row >= static_cast<int>(copies_.size())) {
        differences_->clear();
        return;
    }
    // The copy is described with the program's key tables and words.
    auto copy = std::make_unique<tovik::AppState>(current_);
    const tovik::ProfileResult loaded =
        tovik::KeyboardCopies().load(copies_[static_cast<std::size_t>(row)], *copy);
    if (!loaded) {
        differences_->setPlainText(text("无法读取这个副本：", "This copy cannot be read: ") +
                                   QString::fromStdString(loaded.reason));
        return;
    }
    restore_->setEnabled(true);
    const std::string language = resources_.language();
    const bool chinese = language != tovik::kEnglish;
    // The two side labels and the description language follow the same choice as text().
    const auto lines = tovik::configurationDifferences(
        current_, *copy, chinese ? "当前配置" : "the current configuration", chinese ? "此副本" : "this copy",
        chinese ? tovik::kChinese : tovik::kEnglish);
    if (lines.empty()) {
        differences_->setPlainText(text("与当前配置相同。", "The same as the current configuration."));
        return;
    }
    // The heading is followed by one difference per line.
    QString shown = text("恢复后（当前 → 副本）：", "Restoring changes (current → copy):");
    for (const auto& line : lines)
        shown += u'\n' + QString::fromStdString(line);
    differences_->setPlainText(shown);
}

std::optional<tovik::KeyboardCopy> chooseKeyboardCopy(QWidget* parent, const tovik::AppState& current,
                                                      SkinResources& resources) {
    RestoreWindow window(current, resources, parent);
    // chosen() is set only in the accepted handler, so closing the window any other way yields
    // nothing.
    if (window.exec() != QDialog::Accepted) return std::nullopt;
    return window.chosen();
}
