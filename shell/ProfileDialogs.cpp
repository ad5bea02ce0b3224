/*
 * Runs the Export and Import commands against the window's document, using the window's services
 * for the file dialog, messages and questions. Export asks for a save path and reports a refusal.
 * Import reads the file into a byte buffer, checks it, and asks the user when the check left
 * warnings. Only then does it give those same bytes to the document. Failures are told through one
 * table from profile status to a reason in both languages; a status missing from the table is told
 * nothing.
 */
#include "shell/ProfileDialogs.h"

#include <QDir>
#include <array>
#include <string>
#include <utility>

#include "model/Profile.h"
#include "shell/LumarDlg.h"

namespace {

struct ProfileReason {
    tovik::ProfileStatus status;
    const char* zh;
    const char* en;
};

constexpr std::array kProfileReasons{
    ProfileReason{tovik::ProfileStatus::CannotOpen, "文件不存在或无法读取",
                  "the file does not exist or cannot be read"},
    ProfileReason{tovik::ProfileStatus::NotXml, "文件不是有效的 XML", "the file is not well-formed XML"},
    ProfileReason{tovik::ProfileStatus::NotProfile, "文件不是 Tovik 配置文件",
                  "the file is not a Tovik profile"},
    ProfileReason{tovik::ProfileStatus::CannotWrite, "无法写入文件", "the file cannot be written"},
};

// Each status appears once in the table, so at most one message is shown. A status with no row
// shows none.
void tellFailure(CLumarDlg& window, const QString& lead, tovik::ProfileStatus status, const QString& path) {
    for (const auto& reason : kProfileReasons) {
        if (reason.status != status) continue;
        window.services.message(&window, lead + window.text(reason.zh, reason.en) + u'\n' +
                                             QDir::toNativeSeparators(path));
    }
}

bool replaceWithWhatCouldBeRead(CLumarDlg& window, const std::vector<std::string>& warnings,
                                const QString& path) {
    // At most 10 warnings are listed. With 14 warnings, only the first 10 appear.
    constexpr std::size_t kShown = 10;
    QString lines;
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i)
        lines += QString::fromStdString(warnings[i]) + u'\n';
    const QString question =
        window.text("配置文件有无法读取的部分：\n", "Part of the profile cannot be read:\n") + lines +
        window.text("是否用能读取的内容替换当前配置？",
                    "Replace the configuration with what could be read?") +
        u'\n' + QDir::toNativeSeparators(path);
    // Only the first button, Replace, gives true. Cancel, or closing the box (-1), keeps the
    // configuration.
    return window.services.ask(&window, question,
                               {window.text("替换", "Replace"), window.text("取消", "Cancel")}) == 0;
}

} // namespace

bool exportProfileDialog(CLumarDlg& window) {
    const QString path = window.services.chooseProfilePath(true);
    if (path.isEmpty()) return false;
    const tovik::ProfileResult result = window.document().exportProfile(path.toStdString());
    if (!result)
        tellFailure(window, window.text("无法保存配置文件：", "Cannot save the profile: "), result.status,
                    path);
    // False also when the file was refused, after the user has been told.
    return result.ok();
}

void importProfileDialog(CLumarDlg& window) {
    const QString path = window.services.chooseProfilePath(false);
    if (path.isEmpty()) return;
    const QString lead = window.text("无法读取配置文件：", "Cannot read the profile: ");
    // Read once: what the user agrees to replace the configuration with is what is imported.
    std::string bytes;
    // A successful result converts to true. Each step runs only if the one before succeeded, and
    // the first failure's status is the one reported.
    tovik::ProfileResult result = tovik::readProfileFile(path.toStdString(), bytes);
    if (result) result = tovik::Document::checkProfile(bytes);
    // Declining returns without a message and without touching the document.
    if (result && !result.warnings.empty() && !replaceWithWhatCouldBeRead(window, result.warnings, path))
        return;
    if (result) result = window.document().importProfile(std::move(bytes), "\"" + path.toStdString() + "\"");
    // A failure from the read, the check or the import gets the same lead text.
    if (!result) tellFailure(window, lead, result.status, path);
}
