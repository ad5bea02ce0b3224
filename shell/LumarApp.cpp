#include "shell/LumarApp.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QResource>
#include <QSettings>

#include "shell/DarkPalette.h"
#include "skin/SkinPictures.h"

CLumarApp::CLumarApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tovik"));
    // The Wayland app id: compositors find the program's name and icon through its desktop file.
    setDesktopFileName(QStringLiteral("tovik"));
    createFonts();
    setFont(fonts_[13]);
    applyDarkLook(*this);
    // Every start is in Chinese; the language is never saved.
    state_.language = "zh-CN";
    followLanguage();
}

void CLumarApp::followLanguage() {
    if (translations_.language() == state_.language) return;
    if (translations_.apply(state_.language) || toldMissingCatalogue_) return;
    // Nothing breaks without the catalogue, but Qt's dialogs would speak English unannounced.
    toldMissingCatalogue_ = true;
    qWarning("Tovik: Qt's catalogue %s is missing (package qt6-translations-l10n); Qt's own dialogs stay "
             "in English.",
             qPrintable(translations_.catalogueFor(state_.language)));
}

CLumarApp::~CLumarApp() {
    releaseResources();
}

namespace {

// $XDG_CONFIG_HOME/tovik/Tovik.conf
QSettings programSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tovik"),
                     QStringLiteral("Tovik"));
}

const QString kReadBeforeFirstWrite = QStringLiteral("keyboardCopies/readBeforeFirstWrite");

} // namespace

bool CLumarApp::readBeforeFirstWrite() {
    return programSettings().value(kReadBeforeFirstWrite, true).toBool();
}

void CLumarApp::setReadBeforeFirstWrite(bool on) {
    QSettings settings = programSettings();
    settings.setValue(kReadBeforeFirstWrite, on);
}

void CLumarApp::createFonts() {
    QFont base(QString::fromLatin1(kFontFace));
    base.setStyleHint(QFont::SansSerif);
    fonts_[0] = base;
    for (int i = 1; i < kFontCount; ++i) {
        fonts_[i] = base;
        fonts_[i].setPixelSize(i);
    }
}

QString CLumarApp::defaultBundlePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kBundleName));
}

std::optional<QString> CLumarApp::loadResources(const QString& bundlePath) {
    releaseResources();
    const QString shown = QDir::toNativeSeparators(bundlePath);
    if (!QFileInfo(bundlePath).isFile()) {
        return QStringLiteral("找不到界面资源文件：%1\nThe interface resource file was not found: %1")
            .arg(shown);
    }
    if (!QResource::registerResource(bundlePath)) {
        return QStringLiteral("界面资源文件已损坏：%1\nThe interface resource file is damaged: %1")
            .arg(shown);
    }
    bundlePath_ = bundlePath;
    // Only the headers are read here; a picture is decoded when a window first draws it, so start-up
    // pays for the main window's pictures alone.
    for (const auto& row : tovik::layout::kPictures) {
        QImageReader reader(picturePath(row.id));
        const QSize size = reader.size();
        if (!reader.canRead() || size.width() != row.size.width || size.height() != row.size.height) {
            releaseResources();
            return QStringLiteral(
                       "界面资源文件已损坏：%1（图片 %2）\nThe interface resource file is damaged: %1 "
                       "(picture %2)")
                .arg(shown)
                .arg(row.id);
        }
        pictures_.emplace(row.id, Picture{});
    }
    return std::nullopt;
}

QString CLumarApp::picturePath(int id) {
    return QStringLiteral(":/pictures/%1.png").arg(id);
}

void CLumarApp::releaseResources() {
    // Prefetches still running finish before the bundle they read goes away.
    for (auto& [id, picture] : pictures_) {
        if (picture.pending.valid()) picture.pending.wait();
    }
    pictures_.clear();
    if (!bundlePath_.isEmpty()) {
        QResource::unregisterResource(bundlePath_);
        bundlePath_.clear();
    }
}

const QPixmap& CLumarApp::picture(int id) const {
    static const QPixmap none;
    const auto it = pictures_.find(id);
    if (it == pictures_.end()) return none;
    Picture& picture = it->second;
    if (!picture.pixmap) {
        picture.pixmap =
            picture.pending.valid() ? QPixmap::fromImage(picture.pending.get()) : QPixmap(picturePath(id));
        picture.pending = {};
    }
    return *picture.pixmap;
}

void CLumarApp::prefetchPictures(std::span<const int> ids) {
    for (int id : ids) {
        const auto it = pictures_.find(id);
        if (it == pictures_.end() || it->second.pixmap || it->second.pending.valid()) continue;
        it->second.pending =
            std::async(std::launch::async, [path = picturePath(id)] { return QImage(path); });
    }
}

std::optional<QString> CLumarApp::prepare(const QString& bundlePath) {
    if (auto error = loadResources(bundlePath)) return error;
    // The first paint of the main window needs its background and, for the marked keys, its selected
    // picture; the two decode side by side while the window is built.
    namespace mw = tovik::layout::main_window;
    static constexpr int kFirstPaint[] = {mw::kSelectedPicture, mw::kBackgroundPicture};
    prefetchPictures(kFirstPaint);
    state_.buildKeyTables();
    followLanguage();
    return std::nullopt;
}

const QFont& CLumarApp::fontEntry(int index) const {
    return fonts_[static_cast<std::size_t>(index >= 0 && index < kFontCount ? index : 0)];
}
